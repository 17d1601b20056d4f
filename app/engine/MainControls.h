#pragma once
// The main window as the engine sees it: the state of every control the engine reads or sets,
// and the few things only the window itself can do.
//
// The engine (TUpdateEngine) owns one TMainControls and is the only one that changes it; after a
// change it calls TMainView::ControlsChanged, and the window brings its widgets in line with the
// state (without raising the widgets' own change events). What the operator does reaches the
// engine as calls of its event handlers (WriteButtonClick, TreeVDeviceChange, ...), never by
// writing into this state. Tests read this state directly instead of a window.
//
// Texts are UTF-8. Threading: UI thread only.

#include "platform/Colors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct TControlState {
    bool Enabled = true;
    bool Visible = true;
    std::string Caption;
};

struct TComboState {
    std::vector<std::string> Items;
    int ItemIndex = -1;     // -1: no item selected
    std::string Text;       // the text shown (an item's text, or a text set by the program)
    int Tag = 0;
    bool Enabled = true;
};

// 0x00BBGGRR, red in the low byte.
using TColorRef = uint32_t;

struct TMainControls {
    TControlState MainPanel;
    TComboState CommComboBox;
    TComboState BaudrateComboBox{{"2400", "4800", "9600", "19200", "38400"}, -1, "", 0, true};
    // The catalogue tree: the selected node as an index into CatalogueNodes() (-1: none), and
    // the tree's Tag, the kind of the model last chosen.
    int TreeSelectedNode = -1;
    int TreeTag = -1;
    std::string FileNameEdit;
    std::string FileVerLabel = "0.00";
    std::string ORPUVerLabel = "0.00";
    TControlState ProgressBar{true, false, ""};
    uint32_t ProgressMax = 100;
    uint32_t ProgressPosition = 0;
    TControlState MessLabel{true, false, ""};
    TColorRef MessLabelColor = clBlack;
    TControlState WriteButton{true, true, "Записать"};
    TControlState CancelButton{true, false, "Отменить"};
    TControlState ExitButton{true, true, "Выход"};
};

// What only the window can do. Implemented by the Qt main window, and by fakes in tests; a front
// end without widgets needs none (TUpdateEngine has a constructor without a view).
class TMainView {
public:
    virtual ~TMainView() = default;
    // The engine changed TMainControls: show it.
    virtual void ControlsChanged() = 0;
    // True while the main window is the active window (its caption looks active).
    virtual bool IsWindowActive() = 0;
    // Asks the window to close; the close request (KRFormCloseQuery) decides.
    virtual void CloseWindow() = 0;
    // Asks the application to end once the window has closed.
    virtual void TerminateApplication() = 0;
};

}  // namespace kv
