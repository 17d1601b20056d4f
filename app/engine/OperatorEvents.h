#pragma once
// What the operator does in the main window, as a front end's client area reports it; each
// front end's window connects them the same way (ConnectOperatorEvents), so the two windows
// cannot drive the engine differently. Empty handlers are skipped by the client areas.
// Threading: UI thread only.

#include "app/engine/FormLife.h"
#include "app/engine/UpdateEngine.h"

#include <functional>
#include <string>

namespace kv {

struct TOperatorEvents {
    std::function<void()> OnWriteClick;
    std::function<void()> OnCancelClick;
    std::function<void()> OnExitClick;
    std::function<void()> OnSpeedLabelClick;
    std::function<void(int index)> OnPortChange;
    std::function<void(int index)> OnBaudrateChange;
    std::function<void(int node)> OnTreeNodeChange;
    std::function<void(const std::string& path)> OnFileChosen;
};

// The engine's and the life cycle's handlers; a file chosen in the window (its dialog, a drop)
// goes to fileChosen, the window's own way of taking it. engine and life outlive the events.
inline void ConnectOperatorEvents(TOperatorEvents& events, TUpdateEngine& engine, TFormLife& life,
                                  std::function<void(const std::string& path)> fileChosen) {
    events.OnWriteClick = [&engine] { engine.WriteButtonClick(); };
    events.OnCancelClick = [&engine] { engine.CancelButtonClick(); };
    events.OnExitClick = [&engine] { engine.ExitButtonClick(); };
    events.OnSpeedLabelClick = [&engine] { engine.LMDLabel4Click(); };
    events.OnBaudrateChange = [&engine](int index) { engine.BaudrateComboBoxChange(index); };
    events.OnTreeNodeChange = [&engine](int node) { engine.SelectTreeNode(node); };
    events.OnFileChosen = std::move(fileChosen);
    events.OnPortChange = [&life](int index) { life.CommComboBoxChange(index); };
}

}  // namespace kv
