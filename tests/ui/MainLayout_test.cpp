// The Qt window is built from the one layout description: every described control exists under
// its parent at its place, with its first text, in the described stacking and tab order.
#include "tests/ui/MainWindowFixture.h"

#include "app/engine/MainLayout.h"
#include "app/ui/RaisedLabel.h"
#include "skin/qt/KR_BTN.h"

#include <QLabel>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {
namespace {

using MainLayoutTest = TMainWindowTest;

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The text a control of that kind shows first, as its widget keeps it.
QString ShownText(const TControlLayout& c, QWidget* widget) {
    switch (c.Kind) {
        case lkLabel: return static_cast<TRaisedLabel*>(widget)->Text();
        case lkButton: return static_cast<TKRButton*>(widget)->Caption();
        case lkTree: return widget->toolTip();
        case lkNotice: return static_cast<QLabel*>(widget)->text();
        default: return QString();
    }
}

TEST_F(MainLayoutTest, EveryDescribedControlSitsAtItsPlaceWithItsText) {
    for (const TControlLayout& c : TMainLayout::Controls()) {
        SCOPED_TRACE(std::string(c.Name));
        QWidget* widget = Find<QWidget>(std::string(c.Name).c_str());
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), Q(TMainLayout::ParentName(c.Parent)));
        EXPECT_EQ(widget->pos(), QPoint(c.Place.Left, c.Place.Top));
        if (c.Place.Width >= 0) {
            EXPECT_EQ(widget->width(), c.Place.Width);
        }
        if (c.Place.Height >= 0) {
            EXPECT_EQ(widget->height(), c.Place.Height);
        }
        EXPECT_EQ(ShownText(c, widget), Q(c.Text));
    }
}

// Overlapping controls rely on it: the progress and the decision line cover the port notice,
// the file name's label covers the tree's lower edge.
TEST_F(MainLayoutTest, ControlsStackInTheDescribedOrder) {
    QWidget* last[2] = {nullptr, nullptr};
    for (const TControlLayout& c : TMainLayout::Controls()) {
        SCOPED_TRACE(std::string(c.Name));
        QWidget* widget = Find<QWidget>(std::string(c.Name).c_str());
        ASSERT_NE(widget, nullptr);
        QWidget*& before = last[c.Parent];
        if (before) {
            const QObjectList& siblings = widget->parentWidget()->children();
            EXPECT_LT(siblings.indexOf(before), siblings.indexOf(widget));
        }
        before = widget;
    }
}

TEST_F(MainLayoutTest, TabGoesThroughTheDescribedStopsInOrder) {
    std::vector<std::pair<int, QWidget*>> described;
    for (const TControlLayout& c : TMainLayout::Controls())
        if (c.TabOrder > 0) described.emplace_back(c.TabOrder, Find<QWidget>(std::string(c.Name).c_str()));
    std::sort(described.begin(), described.end());
    ASSERT_FALSE(described.empty());
    std::vector<QWidget*> want;
    for (const auto& stop : described) want.push_back(stop.second);

    std::vector<QWidget*> chain;
    QWidget* w = want.front();
    do {
        if (std::find(want.begin(), want.end(), w) != want.end()) chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != want.front() && chain.size() < want.size());
    EXPECT_EQ(chain, want);
}

}  // namespace
}  // namespace kv::test
