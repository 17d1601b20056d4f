#include "app/ui/MainClientArea.h"

#include "app/engine/ShownControls.h"
#include "app/ui/BevelPanel.h"
#include "app/ui/BlinkLabel.h"
#include "app/ui/ButtonEdit.h"
#include "app/ui/NoticeLabel.h"
#include "app/ui/PercentBar.h"
#include "app/ui/RaisedLabel.h"
#include "app/ui/TreeImages.h"
#include "app/ui/UiLook.h"
#include "skin/qt/KR_BTN.h"

#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace kv {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
// A string_view need not end in a zero byte, so its length is passed along.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QRect Place(const TControlLayout& c) {
    return QRect(c.Place.Left, c.Place.Top, c.Place.Width, c.Place.Height);
}

QWidget* MakeCombo(QWidget* parent, const TControlLayout& c) {
    auto* combo = new QComboBox(parent);
    combo->setGeometry(Place(c));
    return combo;
}

QWidget* MakeTree(QWidget* parent, const TControlLayout& c) {
    auto* tree = new QTreeWidget(parent);
    tree->setGeometry(Place(c));
    tree->setHeaderHidden(true);
    tree->setIndentation(35);
    tree->setFrameShape(QFrame::Box);
    tree->setLineWidth(1);
    tree->setToolTip(Q(c.Text));
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setExpandsOnDoubleClick(false);
    return tree;
}

// The window's push buttons share one look whatever the kit's defaults: the grey scheme on the
// button face, caption centred without an effect, momentary, no glyph.
QWidget* MakeButton(QWidget* parent, const TControlLayout& c) {
    auto* button = new TKRButton(parent);
    button->setGeometry(Place(c));
    button->SetColorTexture(ctDefault);
    button->SetColorParent(clBtnFace);
    button->SetAlignment(taCenter);
    button->SetKindFont(bfNone);
    button->SetStyle(bNormal);
    button->SetCaption(Q(c.Text));
    return button;
}

QWidget* MakeControl(QWidget* parent, const TControlLayout& c) {
    const QString name = Q(c.Name);
    switch (c.Kind) {
        case lkPanel: return new TBevelPanel(parent, name, Place(c));
        case lkLabel:
            // The label gets only its left and top from the layout, not a width or height.
            return new TRaisedLabel(parent, name, Q(c.Text), c.Place.Left, c.Place.Top,
                                    c.Align == laRight ? Qt::AlignRight : Qt::AlignLeft);
        case lkCombo: return MakeCombo(parent, c);
        case lkTree: return MakeTree(parent, c);
        case lkFileEdit: return new TButtonEdit(parent, name, Place(c));
        case lkNotice: return new TNoticeLabel(parent, Q(c.Text), Place(c));
        case lkProgress: return new TPercentBar(parent, name, Place(c));
        case lkBlink: return new TBlinkLabel(parent, name, Place(c));
        case lkButton: return MakeButton(parent, c);
    }
    // A kind without a case above still yields a widget, so BuildControls has something to name
    // and hide.
    return new QWidget(parent);
}

// Red is in the lowest byte, blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
QColor FromColorRef(TColorRef color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void ShowButton(TKRButton* button, const TControlState& state) {
    button->SetCaption(Q(state.Caption));
    button->setEnabled(state.Enabled);
    button->setVisible(state.Visible);
}

// Items are rebuilt only when they differ, so an open drop-down is not disturbed by a refresh.
void ShowCombo(QComboBox* combo, const TComboState& state) {
    QStringList items;
    for (const auto& item : state.Items) items << Q(item);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    if (items != shown) {
        combo->clear();
        combo->addItems(items);
    }
    // Set after any rebuild, because clearing drops the choice and filling an empty combo can
    // select its first item. With three items, index 2 is taken, while 3 becomes -1, nothing
    // chosen.
    combo->setCurrentIndex(state.ItemIndex < combo->count() ? state.ItemIndex : -1);
    // A text that is no item (a port restored from the settings) shows while nothing is chosen.
    combo->setPlaceholderText(combo->currentIndex() < 0 ? Q(state.Text) : QString());
    combo->setEnabled(state.Enabled);
}

}  // namespace

TMainClientArea::TMainClientArea(QWidget* parent, const std::vector<TCatalogueNode>& nodes)
    : QWidget(parent) {
    setObjectName(Q(TMainLayout::ClientName));
    setFixedSize(TMainLayout::ClientWidth, TMainLayout::ClientHeight);
    setFont(WindowFont());
    QPalette face = palette();
    face.setColor(QPalette::Window, ButtonFaceColor());
    setPalette(face);
    // A child widget does not fill its own background by default, so the palette colour set above
    // would not show.
    setAutoFillBackground(true);
    ChooseFile = [this](const QString& current) { return ChooseFirmwareFile(this, current); };
    BuildControls();
    FillTree(nodes);
    ConnectEvents();
}

// The controls are deleted after this object's events are gone; whatever they signal while
// they go (a tree losing its items) must not reach those events.
TMainClientArea::~TMainClientArea() {
    // The search is recursive and so reaches the controls on the main panel too. The connections
    // made with this object as context are the ones cut here.
    for (QObject* control : findChildren<QObject*>()) control->disconnect(this);
}

// Searches all descendants, so controls on the panel are found as well; no match gives null. The
// type test goes by the nearest class with Q_OBJECT, so a plain QWidget named like the TBlinkLabel
// would match too. Each name in the layout must therefore belong to the kind asked for.
template <class T>
T* TMainClientArea::Control(const char* name) const {
    return findChild<T*>(QString::fromLatin1(name));
}

// Everything down to the file version lives on the panel, so disabling the panel during a run
// locks port, rate, model and file at once.
void TMainClientArea::BuildControls() {
    std::vector<std::pair<int, QWidget*>> tabStops;
    for (const TControlLayout& c : TMainLayout::Controls()) {
        // The panel must precede its children in the layout: until it is made FMainPanel is null,
        // and a child would become a separate window.
        QWidget* control = MakeControl(c.Parent == lpMainPanel ? FMainPanel : this, c);
        // Set for every kind, as some of the Make functions set no name and the lookups below
        // depend on it.
        control->setObjectName(Q(c.Name));
        if (c.Kind == lkPanel) FMainPanel = control;
        if (!c.Shown) control->hide();
        if (c.TabOrder > 0) tabStops.emplace_back(c.TabOrder, control);
    }
    // Pairs sort by tab number first. Equal numbers would fall back to comparing pointers, so the
    // numbers should be distinct.
    std::sort(tabStops.begin(), tabStops.end());
    // Each call links two neighbours: stops 1, 2 and 3 give the links 1-2 and 2-3. With fewer than
    // two stops nothing is linked.
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        setTabOrder(tabStops[i - 1].second, tabStops[i].second);
    FCommComboBox = Control<QComboBox>("CommComboBox");
    FBaudrateComboBox = Control<QComboBox>("BaudrateComboBox");
    FSpeedLabel = Control<TRaisedLabel>("LMDLabel4");
    FTreeVDevice = Control<QTreeWidget>("TreeVDevice");
    FFileNameEdit = Control<TButtonEdit>("FileNameEdit");
    FFileVerLabel = Control<TRaisedLabel>("FileVerLabel");
    FORPUVerLabel = Control<TRaisedLabel>("ORPUVerLabel");
    FPortNotice = Control<QLabel>("PortNotice");
    FProgressBar = Control<TPercentBar>("ProgressBar");
    FMessLabel = Control<TBlinkLabel>("MessLabel");
    FWriteButton = Control<TKRButton>("WriteButton");
    FCancelButton = Control<TKRButton>("CancelButton");
    FExitButton = Control<TKRButton>("ExitButton");
}

void TMainClientArea::FillTree(const std::vector<TCatalogueNode>& nodes) {
    for (const auto& node : nodes) {
        // A parent counts only if its item already exists, so parents must come before their
        // children. With two items made, Parent 1 is found, while Parent 2 or -1 puts the node at
        // the top level.
        const bool known = node.Parent >= 0 && node.Parent < static_cast<int>(FTreeItems.size());
        auto* item = known ? new QTreeWidgetItem(FTreeItems[node.Parent])
                           : new QTreeWidgetItem(FTreeVDevice);
        item->setText(0, QString::fromUtf8(node.Text));
        item->setIcon(0, TreeNodeIcon(node.ImageIndex, node.SelectedIndex));
        // One item is added per node, top level or not, which keeps the position equal to the node
        // index.
        FTreeItems.push_back(item);
    }
    FTreeVDevice->expandAll();
}

void TMainClientArea::ConnectEvents() {
    // The event is read at the click, not when connecting, so a handler assigned after
    // construction still runs. An empty one is skipped, since calling it would throw.
    auto relay = [](const std::function<void()>& event) {
        if (event) event();
    };
    FWriteButton->OnClick = [this, relay] { relay(OnWriteClick); };
    FCancelButton->OnClick = [this, relay] { relay(OnCancelClick); };
    FExitButton->OnClick = [this, relay] { relay(OnExitClick); };
    FSpeedLabel->OnClick = [this, relay] { relay(OnSpeedLabelClick); };
    // activated is raised by the operator's choice only. The operator has changed a widget
    // behind the state's back: whatever the engine makes of it is shown in full.
    connect(FCommComboBox, &QComboBox::activated, this, [this](int index) {
        // If the state stays at item 1 after the operator picks item 2, comparing 1 with 1 would
        // leave 2 on the screen. The flag is cleared before the callback, so a ShowControls call
        // made inside it already rewrites everything.
        FShownValid = false;
        if (OnPortChange) OnPortChange(index);
    });
    connect(FBaudrateComboBox, &QComboBox::activated, this, [this](int index) {
        FShownValid = false;
        if (OnBaudrateChange) OnBaudrateChange(index);
    });
    // Unlike activated, this signal is also raised by changes from the program, so ShowControls
    // has to block it.
    connect(FTreeVDevice, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        FShownValid = false;
        const auto found = std::find(FTreeItems.begin(), FTreeItems.end(), item);
        // The third item gives 2; a null item is not in the list and gives -1.
        const int node = found == FTreeItems.end() ? -1 : int(found - FTreeItems.begin());
        if (OnTreeNodeChange) OnTreeNodeChange(node);
    });
    FFileNameEdit->OnButtonClick = [this] {
        // ChooseFile is called unchecked, so a replacement must hold a callable function.
        const QString path = ChooseFile(FFileNameEdit->text());
        // The edit's text is not touched here; it changes when ShowControls brings the new name.
        if (!path.isEmpty() && OnFileChosen) OnFileChosen(path.toStdString());
    };
}

void TMainClientArea::ShowControls(const TMainControls& c) {
    // Without the blockers, selecting a tree node below would be reported as an operator's choice
    // and mark the state stale again. They last until the function returns.
    const QSignalBlocker blockComm(FCommComboBox);
    const QSignalBlocker blockBaud(FBaudrateComboBox);
    const QSignalBlocker blockTree(FTreeVDevice);
    // Read before the flag is set again, so one full refresh follows each operator's choice, and
    // the first call is full too.
    const bool all = !FShownValid;
    FShownValid = true;
    TMainControls& was = FShown;
    if (ShownChanged(was.MainPanel, c.MainPanel, all)) FMainPanel->setEnabled(c.MainPanel.Enabled);
    if (ShownChanged(was.CommComboBox, c.CommComboBox, all)) ShowCombo(FCommComboBox, c.CommComboBox);
    if (ShownChanged(was.BaudrateComboBox, c.BaudrateComboBox, all))
        ShowCombo(FBaudrateComboBox, c.BaudrateComboBox);
    if (ShownChanged(was.TreeSelectedNode, c.TreeSelectedNode, all)) ShowTreeSelection(c.TreeSelectedNode);
    if (ShownChanged(was.FileNameEdit, c.FileNameEdit, all)) FFileNameEdit->setText(Q(c.FileNameEdit));
    if (ShownChanged(was.FileVerLabel, c.FileVerLabel, all)) FFileVerLabel->SetText(Q(c.FileVerLabel));
    if (ShownChanged(was.ORPUVerLabel, c.ORPUVerLabel, all)) FORPUVerLabel->SetText(Q(c.ORPUVerLabel));
    // Both are remembered, whichever changed.
    if (ShownChanged(was.ProgressMax, c.ProgressMax, all) | ShownChanged(was.ProgressPosition, c.ProgressPosition, all))
        FProgressBar->SetRange(c.ProgressMax, c.ProgressPosition);
    if (ShownChanged(was.ProgressBar, c.ProgressBar, all)) FProgressBar->setVisible(c.ProgressBar.Visible);
    // The single | runs both calls; || would skip the second after a change in the first, and the
    // new colour would not be remembered.
    if (ShownChanged(was.MessLabel, c.MessLabel, all) | ShownChanged(was.MessLabelColor, c.MessLabelColor, all)) {
        FMessLabel->SetText(Q(c.MessLabel.Caption));
        FMessLabel->SetTextColor(FromColorRef(c.MessLabelColor));
        // Comes last so the label appears with its new text and colour; becoming visible starts
        // its blink.
        FMessLabel->setVisible(c.MessLabel.Visible);
    }
    if (ShownChanged(was.WriteButton, c.WriteButton, all)) ShowButton(FWriteButton, c.WriteButton);
    if (ShownChanged(was.CancelButton, c.CancelButton, all)) ShowButton(FCancelButton, c.CancelButton);
    if (ShownChanged(was.ExitButton, c.ExitButton, all)) ShowButton(FExitButton, c.ExitButton);
}

// The notice is not among the parts compared in ShowControls, so it is set directly.
void TMainClientArea::ShowPortNotice(bool shown) { FPortNotice->setVisible(shown); }

void TMainClientArea::SetNoticeText(const std::string& text) { FPortNotice->setText(Q(text)); }

void TMainClientArea::ShowTreeSelection(int node) {
    if (node >= 0 && node < static_cast<int>(FTreeItems.size())) {
        FTreeVDevice->setCurrentItem(FTreeItems[node]);
        FTreeVDevice->scrollToItem(FTreeItems[node]);
    } else {
        // An index outside the list, such as -1, leaves no node current. The highlight is kept
        // apart from the current item, so it is cleared as well.
        FTreeVDevice->setCurrentItem(nullptr);
        FTreeVDevice->clearSelection();
    }
}

}  // namespace kv
