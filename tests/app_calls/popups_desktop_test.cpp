// The incoming-call pop-ups on a desktop with a window manager (openbox,
// with xcompmgr): each pop-up that rings is whole on screen and none covers
// another, as the window manager reports their frames; a pop-up that opens
// after one closed takes the free place.

#include "MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "RingCallWidget.h"

#include "tavro_test_support/xcb_frames.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using maintest::waitFor;

namespace {

std::string text(const std::optional<tavro_test::RootRect> &r)
{
    if (!r) {
        return "none";
    }
    return std::to_string(r->x) + "," + std::to_string(r->y) + " " + std::to_string(r->width) + "x" +
           std::to_string(r->height);
}

bool overlap(const tavro_test::RootRect &a, const tavro_test::RootRect &b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class PopupsOnADesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs the suite's X server";
        }
        ASSERT_TRUE(m_x.ok());
    }
    void TearDown() override
    {
        for (QPointer<RingCallWidget> &popup : m_popups) {
            if (!popup.isNull()) {
                popup->close();
            }
        }
        maintest::settle();
    }

    RingCallWidget *ring(const std::string &userId)
    {
        auto *popup = new RingCallWidget(userId + "@meet.example/pc", "", 0, userId, "");
        m_popups.emplace_back(popup);
        popup->showAndRing();
        return popup;
    }

    std::optional<tavro_test::RootRect> frame(QWidget *w)
    {
        return tavro_test::frameRect(m_x, static_cast<xcb_window_t>(w->winId()));
    }

    // The pop-up's frame once its slide has ended where its place is.
    std::optional<tavro_test::RootRect> settled(RingCallWidget *popup)
    {
        const QRect end = RingCallWidget::slideEnd(QGuiApplication::primaryScreen()->availableGeometry(), popup->size(),
                                                   popup->place());
        waitFor([&] {
            const auto f = frame(popup);
            return m_x.isViewable(static_cast<xcb_window_t>(popup->winId())) && f && f->x == end.x() && f->y == end.y();
        });
        return frame(popup);
    }

    // Every pair of frames apart, and each one inside the available area.
    void expectWholeAndApart(const std::vector<RingCallWidget *> &shown)
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        std::vector<tavro_test::RootRect> frames;
        for (RingCallWidget *popup : shown) {
            const auto f = settled(popup);
            ASSERT_TRUE(f.has_value());
            EXPECT_TRUE(area.contains(QRect(f->x, f->y, f->width, f->height))) << text(f);
            EXPECT_EQ(f->width, popup->width()) << text(f);
            EXPECT_EQ(f->height, popup->height()) << text(f);
            frames.push_back(*f);
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            for (size_t j = i + 1; j < frames.size(); ++j) {
                EXPECT_FALSE(overlap(frames[i], frames[j])) << text(frames[i]) << " and " << text(frames[j]);
            }
        }
    }

    tavro_test::XcbView m_x;
    std::vector<QPointer<RingCallWidget>> m_popups;
};

TEST_F(PopupsOnADesktop, EachRingingPopupIsWholeOnScreenAndNoneCoversAnother)
{
    RingCallWidget *bob = ring("bob");
    RingCallWidget *carol = ring("carol");
    RingCallWidget *dan = ring("dan");
    expectWholeAndApart({bob, carol, dan});

    // Carol's pop-up goes: the others stay where they are, and the next one
    // takes her place.
    const auto bobBefore = frame(bob);
    const auto danBefore = frame(dan);
    const int carolsPlace = carol->place();
    carol->close();
    maintest::settle();
    RingCallWidget *erin = ring("erin");
    EXPECT_EQ(erin->place(), carolsPlace);
    expectWholeAndApart({bob, dan, erin});
    EXPECT_EQ(frame(bob), bobBefore);
    EXPECT_EQ(frame(dan), danBefore);
}

} // namespace
