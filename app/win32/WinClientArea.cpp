#include "app/win32/WinClientArea.h"

#include "app/draw/FileEditPlace.h"
#include "app/engine/ShownControls.h"
#include "app/win32/WinControls.h"
#include "app/win32/WinLook.h"
#include "app/win32/WinPictures.h"
#include "platform/win32/WideText.h"
#include "skin/win32/KRButtonWindow.h"

#include <commctrl.h>

#include <algorithm>

namespace kv {
namespace {

constexpr int FirstId = 100;
constexpr int FileButtonId = 99;
constexpr int ComboItemHeight = 15;  // with the frame, the 21 rows of the layout at 100 %
constexpr int ComboListRows = 8;

HWND MakeChild(const wchar_t* cls, const std::wstring& text, DWORD style, DWORD exStyle,
               HWND parent, const RECT& r, int id, HFONT font) {
    // For a child window the menu parameter carries the control id. CreateWindowExW wants a width
    // and a height, hence the subtractions.
    HWND window = CreateWindowExW(exStyle, cls, text.c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  GetModuleHandleW(nullptr), nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
}

std::string ComboItem(HWND combo, int index) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) return {};
    // The length leaves out the terminator that CB_GETLBTEXT writes: "COM3" reports 4, needs 5
    // characters here, and is cut back to 4 below.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return Utf8Text(text);
}

// SW_SHOWNA shows the control without activating it, so a state refresh does not move the
// activation.
void Show(HWND window, bool visible) { ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE); }

// The chosen model stays marked as the Qt tree marks it, also while the tree has no focus.
LRESULT TreeCustomDraw(NMTVCUSTOMDRAW& draw) {
    // Without this answer the tree sends no notice per item, and the colours below would never be
    // set.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && (draw.nmcd.uItemState & CDIS_SELECTED)) {
        draw.clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        draw.clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
    }
    return CDRF_DODEFAULT;
}

}  // namespace

TWinClientArea::TWinClientArea(HWND host, POINT origin, TScale scale,
                               const std::vector<TCatalogueNode>& nodes)
    : FHost(host), FOrigin{scale.Unscaled(origin.x), scale.Unscaled(origin.y)}, FScale(scale),
      FEditBrush(CreateSolidBrush(GetSysColor(COLOR_WINDOW))) {
    const auto controls = TMainLayout::Controls();
    for (size_t i = 0; i < controls.size(); ++i) {
        const TControlLayout& c = controls[i];
        HWND parent = c.Parent == lpMainPanel && FMainPanel ? FMainPanel->Handle() : FHost;
        HWND control = MakeControl(parent, c, FirstId + static_cast<int>(i));
        FByName[c.Name] = control;
        FCreated.push_back(control);
        if (!c.Shown) ShowWindow(control, SW_HIDE);
    }
    StackAndTab();
    FillTree(nodes);
    ChooseFile = [](const std::string&) { return std::string(); };
}

TWinClientArea::~TWinClientArea() {
    // The painted controls and buttons go with their objects, the system's controls with the
    // panel. The brushes outlive every control that might still ask for them.
    FButtons.clear();
    FLabels.clear();
    FProgressBar.reset();
    FMessLabel.reset();
    // The hint is a popup owned by the host, so it would outlive the panel and pile up each time
    // the client area is rebuilt.
    if (FTreeHint) DestroyWindow(FTreeHint);
    FMainPanel.reset();
    FPortNotice.reset();
    DeleteObject(FEditBrush);
}

TPaintLook TWinClientArea::Look() const { return {WindowFont(FScale), FScale}; }

// Every edge where the scale puts that pixel of the whole host, also for a control on the panel:
// roundings never add up from the panel to its controls.
RECT TWinClientArea::Place(const TControlLayout& c) const {
    TPoint base = FOrigin;
    if (c.Parent == lpMainPanel) {
        const TLayoutPlace& panel = TMainLayout::Control("MainPanel").Place;
        base = {base.X + panel.Left, base.Y + panel.Top};
    }
    const TRect r = FScale.Px(TRect{base.X + c.Place.Left, base.Y + c.Place.Top,
                                    base.X + c.Place.Left + std::max(c.Place.Width, 0),
                                    base.Y + c.Place.Top + std::max(c.Place.Height, 0)});
    const POINT parent = c.Parent == lpMainPanel ? POINT{FScale.Px(base.X), FScale.Px(base.Y)} : POINT{0, 0};
    return {r.Left - parent.x, r.Top - parent.y, r.Right - parent.x, r.Bottom - parent.y};
}

// Makes the window for one layout entry and returns its handle, or null for a kind not listed.
// Painted controls are kept alive by their member objects; the combos, tree and edit are plain
// windows that go with their parent.
HWND TWinClientArea::MakeControl(HWND parent, const TControlLayout& c, int id) {
    const RECT place = Place(c);
    const std::string text(c.Text);
    switch (c.Kind) {
        case lkPanel:
            FMainPanel = std::make_unique<TBevelPanel>(parent, place, Look());
            return FMainPanel->Handle();
        case lkLabel: {
            auto& label = FLabels.emplace_back(std::make_unique<TRaisedLabel>(
                parent, place.left, place.top, text, c.Align == laRight, Look()));
            // These plain pointers stay good while FLabels grows, because each label lives on the
            // heap behind its unique_ptr. A label renamed in the layout would leave its pointer
            // unset, and ShowControls uses two of them without a test.
            if (c.Name == "LMDLabel4") FSpeedLabel = label.get();
            if (c.Name == "FileVerLabel") FFileVerLabel = label.get();
            if (c.Name == "ORPUVerLabel") FORPUVerLabel = label.get();
            return label->Handle();
        }
        case lkCombo: return MakeCombo(parent, place, id);
        case lkTree: return MakeTree(parent, place, id, c.Text);
        case lkFileEdit: return MakeFileEdit(parent, place, id);
        case lkNotice:
            FPortNotice = std::make_unique<TNoticeLabel>(parent, place, text, Look());
            return FPortNotice->Handle();
        case lkProgress:
            FProgressBar = std::make_unique<TPercentBar>(parent, place, Look());
            return FProgressBar->Handle();
        case lkBlink:
            FMessLabel = std::make_unique<TBlinkLabel>(parent, place, Look());
            return FMessLabel->Handle();
        case lkButton: return MakeButton(parent, place, id, c);
    }
    return nullptr;
}

// Owner-drawn, so the text of a port restored from the settings shows while no item is chosen.
HWND TWinClientArea::MakeCombo(HWND parent, const RECT& place, int id) {
    RECT dropped = place;
    dropped.bottom += FScale.Px(ComboItemHeight * ComboListRows);
    HWND combo = MakeChild(WC_COMBOBOXW, L"",
                           CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL |
                               WS_TABSTOP,
                           0, parent, dropped, id, WindowFont(FScale));
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), FScale.Px(ComboItemHeight));
    SendMessageW(combo, CB_SETITEMHEIGHT, 0, FScale.Px(ComboItemHeight));
    // The system's frame does not grow with the scale as the item does: the field takes what the
    // frame leaves of the layout's rows.
    RECT closed{};
    GetWindowRect(combo, &closed);
    const int frame = (closed.bottom - closed.top) - FScale.Px(ComboItemHeight);
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), (place.bottom - place.top) - frame);
    if (!FCommComboBox) FCommComboBox = combo;
    else FBaudrateComboBox = combo;
    return combo;
}

HWND TWinClientArea::MakeTree(HWND parent, const RECT& place, int id, std::string_view hint) {
    FTreeVDevice = MakeChild(WC_TREEVIEWW, L"",
                             TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                                 TVS_NOTOOLTIPS | WS_BORDER | WS_TABSTOP,
                             0, parent, place, id, WindowFont(FScale));
    SendMessageW(FTreeVDevice, TVM_SETINDENT, FScale.Px(35), 0);
    SendMessageW(FTreeVDevice, TVM_SETIMAGELIST, TVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(TreeImageList(FScale)));
    FTreeHint = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FHost,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    std::wstring text = WideText(std::string(hint));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = FHost;
    tool.uId = reinterpret_cast<UINT_PTR>(FTreeVDevice);
    tool.lpszText = text.data();
    SendMessageW(FTreeHint, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return FTreeVDevice;
}

// The "..." button lies over the edit's right end, inside its frame.
HWND TWinClientArea::MakeFileEdit(HWND parent, const RECT& place, int id) {
    FFileNameEdit = MakeChild(L"EDIT", L"", ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP,
                              WS_EX_CLIENTEDGE, parent, place, id, WindowFont(FScale));
    SendMessageW(FFileNameEdit, EM_SETMARGINS, EC_RIGHTMARGIN,
                 MAKELPARAM(0, FScale.Px(FileEditButtonWidth)));
    const TRect inside = FScale.Px(FileEditButtonPlace(FScale.Unscaled(place.right - place.left),
                                                       FScale.Unscaled(place.bottom - place.top)));
    const RECT button{place.left + inside.Left, place.top + inside.Top, place.left + inside.Right,
                      place.top + inside.Bottom};
    FFileButton = MakeChild(L"BUTTON", WideText(FileEditButtonText), BS_PUSHBUTTON, 0, parent,
                            button, FileButtonId, WindowFont(FScale));
    return FFileNameEdit;
}

// Any button whose name is neither of the two tested here becomes the exit button, so a further
// button in the layout would take over FExitButton and its event.
HWND TWinClientArea::MakeButton(HWND parent, const RECT& place, int id, const TControlLayout& c) {
    auto& button = FButtons.emplace_back(std::make_unique<TKRButtonWindow>());
    button->Create(parent, id, place, std::string(c.Text));
    SendMessageW(button->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(FScale)), FALSE);
    std::function<void()> TWinClientArea::*event = &TWinClientArea::OnExitClick;
    if (c.Name == "WriteButton") {
        FWriteButton = button.get();
        event = &TWinClientArea::OnWriteClick;
    } else if (c.Name == "CancelButton") {
        FCancelButton = button.get();
        event = &TWinClientArea::OnCancelClick;
    } else {
        FExitButton = button.get();
    }
    // The event is held as a pointer to a member and looked up at the click, so a handler assigned
    // after construction is still found, and an empty one is skipped.
    button->OnClick = [this, event] {
        if (this->*event) (this->*event)();
    };
    return button->Handle();
}

// The tab order is the order of the windows among their siblings, so the tab stops are made in
// the table's order, and the push buttons follow the panel. Every other control on the panel is
// then raised in the table's order, so a later one lies above an earlier one where they overlap,
// as the layout says.
void TWinClientArea::StackAndTab() {
    const auto controls = TMainLayout::Controls();
    std::vector<std::pair<int, HWND>> stops;
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].TabOrder > 0) stops.emplace_back(controls[i].TabOrder, FCreated[i]);
    // Pairs sort by tab order first; the window handle decides only between equal numbers.
    std::sort(stops.begin(), stops.end());
    HWND after = HWND_TOP;
    // Each stop goes directly behind the one before it. Tab orders 2, 1, 3 in the table thus give
    // the sequence 1, 2, 3 from the top down.
    for (const auto& stop : stops) {
        SetWindowPos(stop.second, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = stop.second;
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].TabOrder > 0 || controls[i].Parent != lpMainPanel) continue;
        SetWindowPos(FCreated[i], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The file button has no layout entry, so neither loop has moved it. It is raised last, or the
    // edit it lies on could cover it.
    SetWindowPos(FFileButton, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Inserts the nodes in list order, so FTreeItems[i] is the item of node i. A parent has to come
// before its children: node 3 with parent 1 hangs under it, while parent 5, not yet inserted, puts
// the node at the root.
void TWinClientArea::FillTree(const std::vector<TCatalogueNode>& nodes) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TCatalogueNode& node = nodes[i];
        const bool known = node.Parent >= 0 && node.Parent < static_cast<int>(FTreeItems.size());
        std::wstring text = WideText(node.Text);
        TVINSERTSTRUCTW insert{};
        insert.hParent = known ? static_cast<HTREEITEM>(FTreeItems[node.Parent]) : TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        insert.item.pszText = text.data();
        insert.item.iImage = node.ImageIndex;
        insert.item.iSelectedImage = node.SelectedIndex;
        // Notify reads the node's index back from here when the selection changes.
        insert.item.lParam = static_cast<LPARAM>(i);
        // A selection change the tree reports during the insertion is then not taken for the
        // operator's.
        FShowing = true;
        FTreeItems.push_back(reinterpret_cast<void*>(
            SendMessageW(FTreeVDevice, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert))));
        FShowing = false;
    }
    // Done after all insertions, because an item that has no children yet cannot be expanded.
    for (void* item : FTreeItems)
        SendMessageW(FTreeVDevice, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}

HWND TWinClientArea::Control(std::string_view name) const {
    const auto found = FByName.find(name);
    return found == FByName.end() ? nullptr : found->second;
}

// Brings the controls to the given state, touching only what differs from FShown, or everything on
// the first call and after the operator changed a control. Leaving unchanged controls alone avoids
// needless repainting and keeps an open list undisturbed.
void TWinClientArea::ShowControls(const TMainControls& c) {
    FShowing = true;
    // Read before the flag is set again; the other way round a full refresh would never happen.
    const bool all = !FShownValid;
    FShownValid = true;
    TMainControls& was = FShown;
    // Whether a combo is enabled depends on the panel as well as on itself, so a change in any of
    // the three runs ShowEnabled once for all.
    bool enabled = ShownChanged(was.MainPanel, c.MainPanel, all);
    if (ShownChanged(was.CommComboBox, c.CommComboBox, all)) {
        ShowCombo(FCommComboBox, c.CommComboBox);
        enabled = true;
    }
    if (ShownChanged(was.BaudrateComboBox, c.BaudrateComboBox, all)) {
        ShowCombo(FBaudrateComboBox, c.BaudrateComboBox);
        enabled = true;
    }
    if (enabled) ShowEnabled(c);
    if (ShownChanged(was.TreeSelectedNode, c.TreeSelectedNode, all)) ShowTreeSelection(c.TreeSelectedNode);
    if (ShownChanged(was.FileNameEdit, c.FileNameEdit, all))
        SetWindowTextW(FFileNameEdit, WideText(c.FileNameEdit).c_str());
    if (ShownChanged(was.FileVerLabel, c.FileVerLabel, all)) FFileVerLabel->SetText(c.FileVerLabel);
    if (ShownChanged(was.ORPUVerLabel, c.ORPUVerLabel, all)) FORPUVerLabel->SetText(c.ORPUVerLabel);
    // Both are remembered, whichever changed.
    if (ShownChanged(was.ProgressMax, c.ProgressMax, all) | ShownChanged(was.ProgressPosition, c.ProgressPosition, all))
        FProgressBar->SetRange(c.ProgressMax, c.ProgressPosition);
    if (ShownChanged(was.ProgressBar, c.ProgressBar, all)) Show(FProgressBar->Handle(), c.ProgressBar.Visible);
    if (ShownChanged(was.MessLabel, c.MessLabel, all) | ShownChanged(was.MessLabelColor, c.MessLabelColor, all)) {
        // TColorRef and COLORREF share the layout: red in the low byte.
        FMessLabel->SetText(c.MessLabel.Caption, c.MessLabelColor);
        FMessLabel->SetVisible(c.MessLabel.Visible);
    }
    const std::pair<TKRButtonWindow*, const TControlState*> buttons[] = {
        {FWriteButton, &c.WriteButton}, {FCancelButton, &c.CancelButton}, {FExitButton, &c.ExitButton}};
    // Goes by index with the list above, so both must keep the same order: write, cancel, exit.
    TControlState* shownButtons[] = {&was.WriteButton, &was.CancelButton, &was.ExitButton};
    for (size_t i = 0; i < 3; ++i) {
        if (!ShownChanged(*shownButtons[i], *buttons[i].second, all)) continue;
        buttons[i].first->SetCaption(buttons[i].second->Caption);
        buttons[i].first->SetEnabled(buttons[i].second->Enabled);
        buttons[i].first->SetVisible(buttons[i].second->Visible);
    }
    FShowing = false;
}

// The panel's controls follow the panel, as a disabled container's do: a run locks port, rate,
// model and file at once.
void TWinClientArea::ShowEnabled(const TMainControls& c) {
    const bool panel = c.MainPanel.Enabled;
    EnableWindow(FMainPanel->Handle(), panel);
    // Disabling a parent stops input to its children but does not make them look disabled, so each
    // child is switched too.
    for (HWND child = GetWindow(FMainPanel->Handle(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
        EnableWindow(child, panel);
    // Has to follow the loop, which enables every child with the panel: a rate combo that is
    // itself disabled is switched off again here.
    EnableWindow(FCommComboBox, panel && c.CommComboBox.Enabled);
    EnableWindow(FBaudrateComboBox, panel && c.BaudrateComboBox.Enabled);
}

// Items are rebuilt only when they differ, so an open drop-down is not disturbed by a refresh.
void TWinClientArea::ShowCombo(HWND combo, const TComboState& state) {
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // Differing counts settle it at once; otherwise the texts are compared up to the first
    // difference.
    bool same = count == static_cast<int>(state.Items.size());
    for (int i = 0; same && i < count; ++i) same = ComboItem(combo, i) == state.Items[i];
    if (!same) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : state.Items)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText(item).c_str()));
    }
    const int items = static_cast<int>(state.Items.size());
    // An index past the end becomes -1, which clears the choice: with 3 items, 2 is selected and 3
    // is not. It is sent even when the items were kept, as the operator may have moved the choice.
    SendMessageW(combo, CB_SETCURSEL, state.ItemIndex < items ? state.ItemIndex : -1, 0);
    // Read back from the combo, so Command compares later notices with what is really selected.
    FKnownItem[combo] = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    // DrawComboItem shows this text while no item is chosen. It can change while the selection
    // stays at -1, hence the repaint below.
    FComboText[combo] = state.Text;
    InvalidateRect(combo, nullptr, FALSE);
}

void TWinClientArea::ShowTreeSelection(int node) {
    const bool listed = node >= 0 && node < static_cast<int>(FTreeItems.size());
    // A null item clears the selection, which is how -1 or an index outside the list is shown.
    const LPARAM item = listed ? reinterpret_cast<LPARAM>(FTreeItems[node]) : 0;
    SendMessageW(FTreeVDevice, TVM_SELECTITEM, TVGN_CARET, item);
    if (listed) SendMessageW(FTreeVDevice, TVM_ENSUREVISIBLE, 0, item);
}

void TWinClientArea::ShowPortNotice(bool shown) { Show(FPortNotice->Handle(), shown); }

void TWinClientArea::SetNoticeText(const std::string& text) { FPortNotice->SetText(text); }

bool TWinClientArea::HandleMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            result = 0;
            return lp && Command(reinterpret_cast<HWND>(lp), HIWORD(wp));
        case WM_NOTIFY: result = 0; return Notify(*reinterpret_cast<NMHDR*>(lp), result);
        case WM_MEASUREITEM: {
            auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (item.CtlType != ODT_COMBOBOX) return false;
            item.itemHeight = static_cast<UINT>(FScale.Px(ComboItemHeight));
            result = TRUE;
            return true;
        }
        case WM_DRAWITEM:
            result = TRUE;
            return DrawComboItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        case WM_CTLCOLORSTATIC: {
            // A read-only edit asks as a static would; it keeps the white of an edit.
            if (reinterpret_cast<HWND>(lp) != FFileNameEdit) return false;
            HDC dc = reinterpret_cast<HDC>(wp);
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            result = reinterpret_cast<LRESULT>(FEditBrush);
            return true;
        }
        default: return false;
    }
}

// Handles notices from the file button and the two combos, told apart by window handle rather than
// by id. True also covers combo notices that need no action.
bool TWinClientArea::Command(HWND control, int code) {
    if (control == FFileButton && code == BN_CLICKED) {
        const std::string path = ChooseFile(FShown.FileNameEdit);
        // An empty path means that no file was chosen, and the present one stays.
        if (!path.empty() && OnFileChosen) OnFileChosen(path);
        return true;
    }
    if (control != FCommComboBox && control != FBaudrateComboBox) return false;
    // The operator's choice: on a closed list at once (keys), on a dropped one when it closes
    // on another item; whichever of the two notices comes second finds the choice known.
    const int index = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    // With item 1 known, moving to item 3 in an open list is ignored until the list closes, and
    // then 3 is reported once. Closing on item 1 again reports nothing.
    const bool dropped = SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0) != 0;
    const bool chosen = (code == CBN_CLOSEUP || (code == CBN_SELCHANGE && !dropped)) &&
                        index != FKnownItem[control];
    if (!chosen || FShowing || index < 0) return true;
    FKnownItem[control] = index;
    // The operator has changed a control behind the state's back: whatever the engine makes of
    // it is shown in full.
    FShownValid = false;
    // The event runs after the flag is cleared, because its handler may call ShowControls at once.
    // If the operator picks item 2 and the engine stays at 0, FShown still says 0, and a
    // comparison alone would leave 2 on the screen.
    const auto& event = control == FCommComboBox ? OnPortChange : OnBaudrateChange;
    if (event) event(index);
    return true;
}

bool TWinClientArea::Notify(NMHDR& header, LRESULT& result) {
    if (header.hwndFrom != FTreeVDevice) return false;
    if (header.code == NM_CUSTOMDRAW) {
        result = TreeCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW&>(header));
        return true;
    }
    // A double click does nothing: the tree stays expanded as it was built.
    if (header.code == NM_DBLCLK) {
        result = TRUE;
        return true;
    }
    if (header.code != TVN_SELCHANGEDW) return false;
    // FillTree and ShowTreeSelection cause this notice too; only the operator's own choice is
    // passed on.
    if (FShowing) return true;
    const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
    // The index stored by FillTree, or -1 when nothing is selected any more.
    const int node = change.itemNew.hItem ? static_cast<int>(change.itemNew.lParam) : -1;
    // As with the combos, this comes before the event, so a choice the engine turns down is put
    // back on the next refresh.
    FShownValid = false;
    if (OnTreeNodeChange) OnTreeNodeChange(node);
    return true;
}

bool TWinClientArea::DrawComboItem(const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_COMBOBOX) return false;
    HWND combo = item.hwndItem;
    const bool field = (item.itemState & ODS_COMBOBOXEDIT) != 0;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = !IsWindowEnabled(combo);
    const std::string text = item.itemID == static_cast<UINT>(-1)
                                 ? (field ? FComboText[combo] : std::string())
                                 : ComboItem(combo, static_cast<int>(item.itemID));
    const bool placeholder = item.itemID == static_cast<UINT>(-1);
    COLORREF back = GetSysColor(disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    COLORREF fore = GetSysColor(disabled || placeholder ? COLOR_GRAYTEXT
                                : selected             ? COLOR_HIGHLIGHTTEXT
                                                       : COLOR_WINDOWTEXT);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
    RECT r = item.rcItem;
    r.left += FScale.Px(2);
    const std::wstring wide = WideText(text);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, fore);
    DrawTextW(item.hDC, wide.c_str(), static_cast<int>(wide.size()), &r,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT))
        DrawFocusRect(item.hDC, &item.rcItem);
    return true;
}

}  // namespace kv
