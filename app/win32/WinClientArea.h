#pragma once
// TWinClientArea: every control of the main window as native child windows of a host window
// (the form), placed at the host's inner origin plus the layout's places. Kinds, places, first
// texts, stacking and tab order come from TMainLayout; this class only maps each kind to its
// Win32 control: the system's drop-down lists (owner-drawn, so a text that is no item can show),
// tree view, read-only edit with a "..." button, the painted panel, labels, percent bar and
// decision line (WinControls.h), the kit's push buttons (skin/win32).
//
// It shows a TMainControls (ShowControls) without raising any operator event, touching only the
// controls whose part of the state changed since the last call (after an operator's choice, all
// of them), and reports what the operator does through the On... events; it never changes the
// model itself. The host hands it the notices its children send (HandleMessage). Controls are
// found by their layout names (Control), for tests.
//
// Threading: UI thread only.

#include "app/engine/Catalogue.h"
#include "app/engine/MainControls.h"
#include "app/engine/MainLayout.h"
#include "app/engine/OperatorEvents.h"
#include "skin/draw/KRScale.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TBevelPanel;
class TBlinkLabel;
class TKRButtonWindow;
class TNoticeLabel;
struct TPaintLook;
class TPercentBar;
class TRaisedLabel;

class TWinClientArea : public TOperatorEvents {
public:
    // origin: the host's client pixels of the layout's (0, 0), where the scale puts a 100 %
    // pixel of the host; scale: the host's, at which every place, font and picture of the layout
    // is shown.
    TWinClientArea(HWND host, POINT origin, TScale scale, const std::vector<TCatalogueNode>& nodes);
    ~TWinClientArea();

    void ShowControls(const TMainControls& controls);
    // The line under the versions that says no serial port is present yet. Hidden at first.
    void ShowPortNotice(bool shown);
    // The notice's place says this instead (the journal's failure).
    void SetNoticeText(const std::string& text);

    // The host's window procedure offers every message first; true when it was a child's notice
    // this area handled, with result.
    bool HandleMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result);

    // The window of the layout's control of that name; null for an unknown name.
    HWND Control(std::string_view name) const;


    // Asks the operator for a firmware file; empty when cancelled. Replaceable for tests.
    std::function<std::string(const std::string& currentPath)> ChooseFile;

private:
    HWND MakeControl(HWND parent, const TControlLayout& c, int id);
    HWND MakeCombo(HWND parent, const RECT& place, int id);
    HWND MakeTree(HWND parent, const RECT& place, int id, std::string_view hint);
    HWND MakeFileEdit(HWND parent, const RECT& place, int id);
    HWND MakeButton(HWND parent, const RECT& place, int id, const TControlLayout& c);
    RECT Place(const TControlLayout& c) const;
    TPaintLook Look() const;
    void FillTree(const std::vector<TCatalogueNode>& nodes);
    void StackAndTab();
    void ShowCombo(HWND combo, const TComboState& state);
    void ShowTreeSelection(int node);
    void ShowEnabled(const TMainControls& c);
    bool Command(HWND control, int code);
    bool Notify(NMHDR& header, LRESULT& result);
    bool DrawComboItem(const DRAWITEMSTRUCT& item);

    HWND FHost;
    TPoint FOrigin;  // at 100 %
    TScale FScale;
    std::map<std::string_view, HWND, std::less<>> FByName;
    std::vector<HWND> FCreated;  // in the table's order
    std::unique_ptr<TBevelPanel> FMainPanel;
    std::vector<std::unique_ptr<TRaisedLabel>> FLabels;
    std::unique_ptr<TPercentBar> FProgressBar;
    std::unique_ptr<TBlinkLabel> FMessLabel;
    std::unique_ptr<TNoticeLabel> FPortNotice;
    std::vector<std::unique_ptr<TKRButtonWindow>> FButtons;
    TRaisedLabel* FSpeedLabel = nullptr;
    TRaisedLabel* FFileVerLabel = nullptr;
    TRaisedLabel* FORPUVerLabel = nullptr;
    TKRButtonWindow* FWriteButton = nullptr;
    TKRButtonWindow* FCancelButton = nullptr;
    TKRButtonWindow* FExitButton = nullptr;
    HWND FCommComboBox = nullptr;
    HWND FBaudrateComboBox = nullptr;
    HWND FTreeVDevice = nullptr;
    HWND FFileNameEdit = nullptr;
    HWND FFileButton = nullptr;
    HWND FTreeHint = nullptr;
    HBRUSH FEditBrush = nullptr;
    std::vector<void*> FTreeItems;          // HTREEITEM by node index
    std::map<HWND, std::string> FComboText;  // the text a combo shows while nothing is chosen
    std::map<HWND, int> FKnownItem;          // the item a combo shows, as the engine knows it
    bool FShowing = false;                   // ShowControls runs: no operator events
    TMainControls FShown;
    bool FShownValid = false;
};

}  // namespace kv
