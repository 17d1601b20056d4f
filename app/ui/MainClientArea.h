#pragma once
// TMainClientArea: every control of the main window, laid out in one 373 x 507 widget (the
// window's client area), so that any frame can host it. Kinds, places, first texts, stacking
// and tab order come from TMainLayout; this class only maps each kind to its Qt widget. The
// three push buttons are the skinned kit's TKRButton.
//
// It shows a TMainControls (ShowControls) without raising any operator event, and reports what
// the operator does through the On... events; it never changes the model itself. ShowControls
// touches only the widgets whose part of the state changed since the last call (after an
// operator's choice, all of them). Controls carry
// their object names (MainPanel, CommComboBox, ...), by which tests and the frame find them.
// Threading: UI thread only.

#include "app/engine/Catalogue.h"
#include "app/engine/MainControls.h"
#include "app/engine/MainLayout.h"
#include "app/engine/OperatorEvents.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace kv {

class TBlinkLabel;
class TButtonEdit;
class TKRButton;
class TPercentBar;
class TRaisedLabel;

class TMainClientArea : public QWidget, public TOperatorEvents {
public:
    static constexpr int ClientWidth = TMainLayout::ClientWidth;
    static constexpr int ClientHeight = TMainLayout::ClientHeight;

    TMainClientArea(QWidget* parent, const std::vector<TCatalogueNode>& nodes);
    ~TMainClientArea() override;

    void ShowControls(const TMainControls& controls);
    // The line under the versions that says no serial port is present yet and that plugging the
    // adapter in adds it. Hidden at first.
    void ShowPortNotice(bool shown);
    // The notice's place says this instead (the journal's failure).
    void SetNoticeText(const std::string& text);


    // Asks the operator for a firmware file; empty when cancelled. Replaceable for tests.
    std::function<QString(const QString& currentPath)> ChooseFile;

private:
    void BuildControls();
    void FillTree(const std::vector<TCatalogueNode>& nodes);
    template <class T>
    T* Control(const char* name) const;
    void ConnectEvents();
    void ShowTreeSelection(int node);

    QWidget* FMainPanel = nullptr;
    QComboBox* FCommComboBox;
    QComboBox* FBaudrateComboBox;
    TRaisedLabel* FSpeedLabel;
    TButtonEdit* FFileNameEdit;
    TRaisedLabel* FFileVerLabel;
    TRaisedLabel* FORPUVerLabel;
    QLabel* FPortNotice;
    TPercentBar* FProgressBar;
    TBlinkLabel* FMessLabel;
    QTreeWidget* FTreeVDevice;
    std::vector<QTreeWidgetItem*> FTreeItems;  // by node index
    TKRButton* FWriteButton;
    TKRButton* FCancelButton;
    TKRButton* FExitButton;
    // What ShowControls last brought onto the widgets; only what differs from it is shown again,
    // so a progress step during a write touches the progress bar alone.
    TMainControls FShown;
    bool FShownValid = false;
};

// The open dialog of the firmware file.
QString ChooseFirmwareFile(QWidget* parent, const QString& currentPath);

}  // namespace kv
