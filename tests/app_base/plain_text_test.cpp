// Text from the service, a participant or a file reaches every label as
// plain text: markup and image sources show as the characters they are.
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "DetailWidget.h"
#include "MeetItem.h"
#include "QBaseMaskWidget.h"
#include "QUserInfoWidget.h"
#include "TavroUpdate.h"
#include "TipWidget.h"

namespace {

// Pairs a name for the trace with a factory. The returned widget is owned by the unique_ptr in the
// loop and deleted after each check.
struct Setter {
    const char *name;
    // Makes the widget and hands it the text.
    std::function<QWidget *(const QString &text)> show;
};

TEST(PlainText, OutsideTextIsShownAsItsCharacters)
{
    // Each factory passes the probe in every text argument it takes, so every label fed from
    // outside text receives it.
    const Setter setters[] = {
        {"meeting row title and number", [](const QString &t) { return new MeetItem("m1", t, t, "", nullptr); }},
        {"tile mask",
         [](const QString &t) {
             auto *mask = new QBaseMaskWidget;
             mask->setMaskText(400, 60, t);
             return mask;
         }},
        {"participant's tip",
         [](const QString &t) {
             auto *tip = new TipWidget;
             tip->setText(t);
             return tip;
         }},
        {"participant row's name",
         [](const QString &t) {
             return new QUserInfoWidget("room@conf/ep", t.toStdString(), false, false, false, false);
         }},
        {"meeting card's title, number, password and moderator",
         [](const QString &t) {
             auto *card = new DetailWidget;
             card->setDetail(t, t, "0", "2026-12-14 15:00:00", 3600, t, t);
             return card;
         }},
        {"update's version", [](const QString &t) { return new TavroUpdate(t, t + "1", "", "", "", false, nullptr); }},
    };
    // Two probes: bold markup, and an image tag whose source a rich-text label would try to load.
    for (const QString &text : {QStringLiteral("<b>x</b>"), QStringLiteral("<img src=\"/dev/zero\">")}) {
        for (const Setter &setter : setters) {
            SCOPED_TRACE(std::string(setter.name) + " with " + text.toStdString());
            std::unique_ptr<QWidget> widget(setter.show(text));
            int shown = 0;
            // Labels are picked by the probe's first three characters, "<b>" or "<im", so labels
            // holding other text are skipped.
            for (QLabel *label : widget->findChildren<QLabel *>()) {
                // Long texts may be elided, never rendered.
                if (!label->text().startsWith(text.left(3))) {
                    continue;
                }
                ++shown;
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
                // Dropping the label's last character lets an elided text, which ends in an
                // ellipsis, still match as a prefix of the probe.
                EXPECT_TRUE(text.startsWith(label->text().left(label->text().size() - 1)))
                    << label->text().toStdString();
            }
            // At least one label must show the probe, so a widget that shows none of it fails.
            EXPECT_GT(shown, 0);
        }
    }
}

} // namespace
