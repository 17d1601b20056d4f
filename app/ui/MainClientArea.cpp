#include "app/ui/MainClientArea.h"

#include "app/ui/BevelPanel.h"
#include "app/ui/BlinkLabel.h"
#include "app/ui/ButtonEdit.h"
#include "app/ui/PercentBar.h"
#include "app/ui/RaisedLabel.h"
#include "app/ui/TreeImages.h"
#include "app/ui/UiLook.h"
#include "skin/KR_BTN.h"

#include <QSignalBlocker>

#include <algorithm>

namespace kv {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kNoPortYet =
    "В системе нет свободных портов.\n"
    "Подключите адаптер: его порт появится в списке.";

QComboBox* MakeCombo(QWidget* parent, const QString& name, int left, int top, int width) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setGeometry(left, top, width, 21);
    return combo;
}

// The window's push buttons share one look whatever the kit's defaults: the grey scheme on the
// button face, caption centred without an effect, momentary, no glyph.
TKRButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int left) {
    auto* button = new TKRButton(parent);
    button->setObjectName(name);
    button->setGeometry(left, 452, 75, 25);
    button->SetColorTexture(ctDefault);
    button->SetColorParent(clBtnFace);
    button->SetAlignment(taCenter);
    button->SetKindFont(bfNone);
    button->SetStyle(bNormal);
    button->SetCaption(caption);
    return button;
}

// What is shown of a control's state; a combo's Tag is the engine's own.
bool Same(const TControlState& a, const TControlState& b) {
    return a.Enabled == b.Enabled && a.Visible == b.Visible && a.Caption == b.Caption;
}
bool Same(const TComboState& a, const TComboState& b) {
    return a.Items == b.Items && a.ItemIndex == b.ItemIndex && a.Text == b.Text &&
           a.Enabled == b.Enabled;
}
template <class T>
bool Same(const T& a, const T& b) {
    return a == b;
}

// True when a part of the state must be shown (it differs from what was shown, or everything is
// shown anew); then it is remembered as shown.
template <class T>
bool Changed(T& shown, const T& now, bool all) {
    if (!all && Same(shown, now)) return false;
    shown = now;
    return true;
}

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
    combo->setCurrentIndex(state.ItemIndex < combo->count() ? state.ItemIndex : -1);
    // A text that is no item (a port restored from the settings) shows while nothing is chosen.
    combo->setPlaceholderText(combo->currentIndex() < 0 ? Q(state.Text) : QString());
    combo->setEnabled(state.Enabled);
}

}  // namespace

TMainClientArea::TMainClientArea(QWidget* parent, const std::vector<TCatalogueNode>& nodes)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ClientArea"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(WindowFont());
    QPalette face = palette();
    face.setColor(QPalette::Window, ButtonFaceColor());
    setPalette(face);
    setAutoFillBackground(true);
    ChooseFile = [this](const QString& current) { return ChooseFirmwareFile(this, current); };
    BuildPanel(nodes);
    BuildButtons();
    ConnectEvents();
}

// The controls are deleted after this object's events are gone; whatever they signal while
// they go (a tree losing its items) must not reach those events.
TMainClientArea::~TMainClientArea() {
    for (QObject* control : findChildren<QObject*>()) control->disconnect(this);
}

// Everything down to the file version lives on the panel, so disabling the panel during a run
// locks port, rate, model and file at once.
void TMainClientArea::BuildPanel(const std::vector<TCatalogueNode>& nodes) {
    FMainPanel = new TBevelPanel(this, QStringLiteral("MainPanel"), QRect(1, 5, 368, 436));
    QWidget* panel = FMainPanel;
    new TRaisedLabel(panel, QStringLiteral("LMDLabel1"), QStringLiteral("COM-порт:"), 10, 5);
    FCommComboBox = MakeCombo(panel, QStringLiteral("CommComboBox"), 6, 23, 351);
    FSpeedLabel = new TRaisedLabel(panel, QStringLiteral("LMDLabel4"),
                                   QStringLiteral("Скорость COM-порта:"), 10, 49);
    FBaudrateComboBox = MakeCombo(panel, QStringLiteral("BaudrateComboBox"), 7, 67, 151);
    new TRaisedLabel(panel, QStringLiteral("LMDLabel8"), QStringLiteral("Тип устройства:"), 10, 93);
    BuildTree(nodes);
    // Laid over the tree's lower edge, as the window was designed; kept above it so the text
    // stays whole.
    new TRaisedLabel(panel, QStringLiteral("LMDLabel2"), QStringLiteral("Имя файла с данными:"),
                     11, 307);
    FFileNameEdit = new TButtonEdit(panel, QStringLiteral("FileNameEdit"), QRect(11, 326, 342, 21));
    new TRaisedLabel(panel, QStringLiteral("Label2"), QStringLiteral("Версия программы в файле:"),
                     21, 355);
    FFileVerLabel = new TRaisedLabel(panel, QStringLiteral("FileVerLabel"), QStringLiteral("0.00"),
                                     216, 356, Qt::AlignRight);
    new TRaisedLabel(panel, QStringLiteral("LMDLabel3"),
                     QStringLiteral("Версия программы устройства:"), 21, 377);
    FORPUVerLabel = new TRaisedLabel(panel, QStringLiteral("ORPUVerLabel"), QStringLiteral("0.00"),
                                     224, 378, Qt::AlignRight);
    // Where the run's progress and decision show; made first, so they would cover it.
    FPortNotice = new QLabel(QString::fromUtf8(kNoPortYet), panel);
    FPortNotice->setObjectName(QStringLiteral("PortNotice"));
    FPortNotice->setGeometry(11, 400, 338, 32);
    FPortNotice->setAlignment(Qt::AlignCenter);
    FPortNotice->hide();
    FProgressBar = new TPercentBar(panel, QStringLiteral("ProgressBar"), QRect(11, 403, 338, 26));
    FProgressBar->hide();
    FMessLabel = new TBlinkLabel(panel, QStringLiteral("MessLabel"), QRect(51, 406, 282, 16));
    FMessLabel->hide();
}

void TMainClientArea::BuildTree(const std::vector<TCatalogueNode>& nodes) {
    FTreeVDevice = new QTreeWidget(FMainPanel);
    FTreeVDevice->setObjectName(QStringLiteral("TreeVDevice"));
    FTreeVDevice->setGeometry(8, 118, 349, 193);
    FTreeVDevice->setHeaderHidden(true);
    FTreeVDevice->setIndentation(35);
    FTreeVDevice->setFrameShape(QFrame::Box);
    FTreeVDevice->setLineWidth(1);
    FTreeVDevice->setToolTip(QStringLiteral("Выбор устройства"));
    FTreeVDevice->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTreeVDevice->setSelectionMode(QAbstractItemView::SingleSelection);
    FTreeVDevice->setExpandsOnDoubleClick(false);
    for (const auto& node : nodes) {
        const bool known = node.Parent >= 0 && node.Parent < static_cast<int>(FTreeItems.size());
        auto* item = known ? new QTreeWidgetItem(FTreeItems[node.Parent])
                           : new QTreeWidgetItem(FTreeVDevice);
        item->setText(0, QString::fromUtf8(node.Text));
        item->setIcon(0, TreeNodeIcon(node.ImageIndex, node.SelectedIndex));
        FTreeItems.push_back(item);
    }
    FTreeVDevice->expandAll();
}

void TMainClientArea::BuildButtons() {
    FWriteButton = MakeButton(this, QStringLiteral("WriteButton"), QStringLiteral("Записать"), 16);
    FCancelButton = MakeButton(this, QStringLiteral("CancelButton"), QStringLiteral("Отменить"), 110);
    FCancelButton->hide();
    FExitButton = MakeButton(this, QStringLiteral("ExitButton"), QStringLiteral("Выход"), 217);
}

void TMainClientArea::ConnectEvents() {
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
        FShownValid = false;
        if (OnPortChange) OnPortChange(index);
    });
    connect(FBaudrateComboBox, &QComboBox::activated, this, [this](int index) {
        FShownValid = false;
        if (OnBaudrateChange) OnBaudrateChange(index);
    });
    connect(FTreeVDevice, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        FShownValid = false;
        const auto found = std::find(FTreeItems.begin(), FTreeItems.end(), item);
        const int node = found == FTreeItems.end() ? -1 : int(found - FTreeItems.begin());
        if (OnTreeNodeChange) OnTreeNodeChange(node);
    });
    FFileNameEdit->OnButtonClick = [this] {
        const QString path = ChooseFile(FFileNameEdit->text());
        if (!path.isEmpty() && OnFileChosen) OnFileChosen(path.toStdString());
    };
}

void TMainClientArea::ShowControls(const TMainControls& c) {
    const QSignalBlocker blockComm(FCommComboBox);
    const QSignalBlocker blockBaud(FBaudrateComboBox);
    const QSignalBlocker blockTree(FTreeVDevice);
    const bool all = !FShownValid;
    FShownValid = true;
    TMainControls& was = FShown;
    if (Changed(was.MainPanel, c.MainPanel, all)) FMainPanel->setEnabled(c.MainPanel.Enabled);
    if (Changed(was.CommComboBox, c.CommComboBox, all)) ShowCombo(FCommComboBox, c.CommComboBox);
    if (Changed(was.BaudrateComboBox, c.BaudrateComboBox, all))
        ShowCombo(FBaudrateComboBox, c.BaudrateComboBox);
    if (Changed(was.TreeSelectedNode, c.TreeSelectedNode, all)) ShowTreeSelection(c.TreeSelectedNode);
    if (Changed(was.FileNameEdit, c.FileNameEdit, all)) FFileNameEdit->setText(Q(c.FileNameEdit));
    if (Changed(was.FileVerLabel, c.FileVerLabel, all)) FFileVerLabel->SetText(Q(c.FileVerLabel));
    if (Changed(was.ORPUVerLabel, c.ORPUVerLabel, all)) FORPUVerLabel->SetText(Q(c.ORPUVerLabel));
    // Both are remembered, whichever changed.
    if (Changed(was.ProgressMax, c.ProgressMax, all) | Changed(was.ProgressPosition, c.ProgressPosition, all))
        FProgressBar->SetRange(c.ProgressMax, c.ProgressPosition);
    if (Changed(was.ProgressBar, c.ProgressBar, all)) FProgressBar->setVisible(c.ProgressBar.Visible);
    if (Changed(was.MessLabel, c.MessLabel, all) | Changed(was.MessLabelColor, c.MessLabelColor, all)) {
        FMessLabel->SetText(Q(c.MessLabel.Caption));
        FMessLabel->SetTextColor(FromColorRef(c.MessLabelColor));
        FMessLabel->setVisible(c.MessLabel.Visible);
    }
    if (Changed(was.WriteButton, c.WriteButton, all)) ShowButton(FWriteButton, c.WriteButton);
    if (Changed(was.CancelButton, c.CancelButton, all)) ShowButton(FCancelButton, c.CancelButton);
    if (Changed(was.ExitButton, c.ExitButton, all)) ShowButton(FExitButton, c.ExitButton);
}

void TMainClientArea::ShowPortNotice(bool shown) { FPortNotice->setVisible(shown); }

void TMainClientArea::ShowTreeSelection(int node) {
    if (node >= 0 && node < static_cast<int>(FTreeItems.size())) {
        FTreeVDevice->setCurrentItem(FTreeItems[node]);
        FTreeVDevice->scrollToItem(FTreeItems[node]);
    } else {
        FTreeVDevice->setCurrentItem(nullptr);
        FTreeVDevice->clearSelection();
    }
}

}  // namespace kv
