// CommonHelper, IconHelper and the base controls.
#include "ShellTestEnvironment.h"

#include "CommonHelper.h"
#include "IconHelper.h"
#include "QBaseLabel.h"
#include "QBaseLineEdit.h"
#include "QBaseMaskWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <set>

// getTimeList lists "HH:mm" quarter-hour starts up to 23:45. For today it lists only those
// strictly after hour:minute; for another day it lists all 96 from 00:00. Traced: at 9:15 today,
// 09:15 itself is skipped, so hour 9 gives 09:30 and 09:45, hours 10 to 23 give 14 × 4, and there
// are 58 in all. At 23:50 nothing is left.
TEST(CommonHelperTimeList, QuartersAfterTheGivenTime)
{
    // count is the expected list size. first and last are checked only when count is above zero,
    // so the empty strings in the 23:50 row are never compared.
    struct Case {
        int hour, minute;
        bool today;
        int count;
        QString first, last;
    };
    const Case cases[] = {
        {9, 0, true, 3 + 14 * 4, "09:15", "23:45"},
        {9, 14, true, 3 + 14 * 4, "09:15", "23:45"},
        {9, 15, true, 2 + 14 * 4, "09:30", "23:45"},
        {9, 44, true, 1 + 14 * 4, "09:45", "23:45"},
        {9, 45, true, 14 * 4, "10:00", "23:45"},
        {23, 30, true, 1, "23:45", "23:45"},
        {23, 50, true, 0, "", ""},
        {0, 0, true, 95, "00:15", "23:45"},
        {9, 45, false, 96, "00:00", "23:45"},
        {23, 59, false, 96, "00:00", "23:45"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1:%2 today=%3").arg(c.hour).arg(c.minute).arg(c.today).toStdString());
        const QStringList times = CommonHelper::getTimeList(c.hour, c.minute, c.today);
        // ASSERT rather than EXPECT, so a wrong size ends the test before first() or last() can
        // read a list that is too short.
        ASSERT_EQ(times.size(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(times.first(), c.first);
            EXPECT_EQ(times.last(), c.last);
        }
    }
    // The two ends alone would pass a wrong step; the first four entries pin the 15-minute
    // spacing.
    const QStringList nine = CommonHelper::getTimeList(9, 0, true);
    EXPECT_EQ(nine.mid(0, 4), QStringList({"09:15", "09:30", "09:45", "10:00"}));
}

// Standard Base64 padding: one input byte gives two '=', two bytes give one, and six bytes, two
// whole groups of three, give none.
TEST(CommonHelper, Base64OfTheLocalBytes)
{
    EXPECT_EQ(CommonHelper::toBase64(""), "");
    EXPECT_EQ(CommonHelper::toBase64("f"), "Zg==");
    EXPECT_EQ(CommonHelper::toBase64("fo"), "Zm8=");
    EXPECT_EQ(CommonHelper::toBase64("123456"), "MTIzNDU2");
}

// Generated passwords: eight digits in range, and not one number for every
// call within the same second (a time-seeded generator's fault).
TEST(CommonHelper, RandomNumbersAreEightDigitsAndVary)
{
    // A std::set keeps one copy of each value, so its size counts the distinct numbers across the
    // 200 calls.
    std::set<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString number = CommonHelper::getRandomNumber();
        ASSERT_EQ(number.size(), 8) << number.toStdString();
        bool ok = false;
        const qlonglong value = number.toLongLong(&ok);
        ASSERT_TRUE(ok);
        // The lowest bound, 10000000, keeps the string at eight digits with no leading zero.
        EXPECT_GE(value, 10000000);
        EXPECT_LE(value, 99999998);
        seen.insert(number);
    }
    // More than 190 distinct out of 200 allows a few chance repeats, but it fails a generator that
    // returns the same number for every call in one second.
    EXPECT_GT(seen.size(), 190u);
}

// toGrayImage loads a file and returns an Indexed8 image with a 256-entry grey palette. Each case
// fills a picture with one colour and expects every pixel index to be the weighted level. Red
// traced through the formula: 255 × 11 = 2805, and shifting right by 5 gives 87.
TEST(CommonHelper, GreyImages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        QColor colour;
        int grey;
    };
    // (r*11 + g*16 + b*5) >> 5, alpha ignored.
    const Case cases[] = {{"white", Qt::white, 255},
                          {"red", Qt::red, 87},
                          {"green", Qt::green, 127},
                          {"blue", Qt::blue, 39},
                          {"black", Qt::black, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString(c.name) + ".png");
        // 5×3 so that width and height differ and a swapped size fails the size check. A single
        // colour means every pixel shares the expected index.
        QImage source(5, 3, QImage::Format_ARGB32);
        source.fill(c.colour);
        ASSERT_TRUE(source.save(path));
        const QImage grey = CommonHelper::toGrayImage(path);
        ASSERT_EQ(grey.format(), QImage::Format_Indexed8);
        ASSERT_EQ(grey.size(), QSize(5, 3));
        EXPECT_EQ(grey.colorCount(), 256);
        // Palette entry i is the grey qRgb(i, i, i); entry 200 samples that ramp.
        EXPECT_EQ(grey.color(200), qRgb(200, 200, 200));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(grey.pixelIndex(x, y), c.grey);
            }
        }
    }
    // An indexed picture keeps its indexes as grey levels.
    QImage indexed(4, 2, QImage::Format_Indexed8);
    // Every palette entry is a red of level i, so a colour conversion would give (42 × 11) >> 5 =
    // 14 for index 42. Expecting 42 shows that the index is kept.
    indexed.setColorCount(256);
    for (int i = 0; i < 256; ++i) {
        indexed.setColor(i, qRgb(i, 0, 0));
    }
    indexed.fill(42);
    const QString indexedPath = dir.filePath("indexed.bmp");
    ASSERT_TRUE(indexed.save(indexedPath));
    // Checks that the BMP round trip kept the indexed format; otherwise the line below would
    // exercise the colour path instead.
    ASSERT_EQ(QImage(indexedPath).format(), QImage::Format_Indexed8);
    EXPECT_EQ(CommonHelper::toGrayImage(indexedPath).pixelIndex(3, 1), 42);

    // An unreadable path yields a null image, not an empty grey one.
    EXPECT_TRUE(CommonHelper::toGrayImage(dir.filePath("missing.png")).isNull());
}

TEST(CommonHelper, StyleSheetFromFileOrUnchanged)
{
    // A known stylesheet is set first, so a failed load can be seen to leave it unchanged.
    qApp->setStyleSheet("QLabel{color:red;}");
    CommonHelper::setStyle("/nonexistent/style.qss");
    EXPECT_EQ(qApp->styleSheet(), "QLabel{color:red;}");
    CommonHelper::setStyle(":/qss/style.qss");
    EXPECT_TRUE(qApp->styleSheet().contains("QWidget#MessageBox"));
    EXPECT_TRUE(qApp->styleSheet().contains("微软雅黑")) << "read as UTF-8";
    // Cleared so that later tests in the same application start without this stylesheet.
    qApp->setStyleSheet(QString());
}

TEST(IconHelper, GlyphsOnLabelsAndButtons)
{
    // Instance() hands out one shared helper; the assert checks that two calls return the same
    // pointer.
    IconHelper *helper = IconHelper::Instance();
    ASSERT_EQ(helper, IconHelper::Instance());
    EXPECT_EQ(helper->iconFont().family(), "FontAwesome");

    QPushButton empty, exit;
    QLabel label;
    // A button's text is the glyph alone when the text argument is empty; otherwise it is the
    // glyph, a space and the text. The label overload takes no text.
    helper->setIcon(&empty, QChar(0xF00D), QString(), 16);
    helper->setIcon(&exit, QChar(0xF08B), "Exit", 12);
    helper->setIcon(&label, QChar(0xF063), 11);
    EXPECT_EQ(empty.text(), QString(QChar(0xF00D)));
    EXPECT_EQ(exit.text(), QString(QChar(0xF08B)) + " Exit");
    EXPECT_EQ(label.text(), QString(QChar(0xF063)));
    // Each widget keeps the size it was given; the kept font has the last one.
    EXPECT_EQ(empty.font().pointSize(), 16);
    EXPECT_EQ(exit.font().pointSize(), 12);
    EXPECT_EQ(label.font().pointSize(), 11);
    EXPECT_EQ(label.font().family(), "FontAwesome");
    EXPECT_EQ(helper->iconFont().pointSize(), 11);
}

TEST(QBaseLineEdit, InnerEditDoesTheWork)
{
    QWidget parent;
    // QBaseLineEdit wraps a QLineEdit reached through innerEdit(), and its setters forward to it.
    // The outer widget takes no focus and has 15-pixel margins on the left and right.
    auto *edit = new QBaseLineEdit(&parent);
    QLineEdit *inner = edit->innerEdit();
    EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(edit->layout()->contentsMargins(), QMargins(15, 0, 15, 0));

    edit->setText("  1234 ");
    EXPECT_EQ(inner->text(), "  1234 ");
    // The inner edit keeps what was set, blanks included; text() returns it trimmed.
    EXPECT_EQ(edit->text(), "1234");
    edit->setPlaceholderText("Number");
    EXPECT_EQ(inner->placeholderText(), "Number");
    edit->setPasswordMode();
    EXPECT_EQ(inner->echoMode(), QLineEdit::Password);

    QBaseLineEdit digits(&parent);
    digits.setNumberOnly();
    // Traced: 1 and 2 go in, 'a' is refused, 3 to 9 bring the count to nine digits, and the last
    // three keys are refused at that limit.
    QTest::keyClicks(digits.innerEdit(), "12a3456789012");
    EXPECT_EQ(digits.text(), "123456789") << "a letter and a tenth digit are refused";
}

TEST(QBaseLabel, ClicksAndSelection)
{
    QBaseLabel label;
    // Sized so that the release at (2, 2) lands inside the label.
    label.resize(80, 80);
    QSignalSpy clicked(&label, &QBaseLabel::clicked);
    label.setIconAndText(":/icons/home_1", "Home");
    EXPECT_EQ(label.textButton()->text(), "Home");
    EXPECT_FALSE(label.iconButton()->icon().isNull());
    EXPECT_EQ(label.iconButton()->iconSize(), QSize(40, 40));
    EXPECT_EQ(label.iconButton()->focusPolicy(), Qt::NoFocus);

    // Three ways to click: the icon button, the text button and a left release on the label
    // itself, each emitting clicked once.
    label.iconButton()->click();
    label.textButton()->click();
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(clicked.count(), 3);

    // The flag picks the text colour, rgb(113,223,195) when set and black when not, and it also
    // picks the icon; the pixmaps rendered in the two states must differ.
    label.setSelected(":/icons/home_1", ":/icons/home", true);
    EXPECT_EQ(label.textButton()->styleSheet(), "color:rgb(113,223,195);font-family:Microsoft YaHei;");
    const QImage selected = label.iconButton()->icon().pixmap(40, 40).toImage();
    label.setSelected(":/icons/home_1", ":/icons/home", false);
    EXPECT_EQ(label.textButton()->styleSheet(), "color:rgb(0,0,0);font-family:Microsoft YaHei;");
    EXPECT_NE(label.iconButton()->icon().pixmap(40, 40).toImage(), selected);
    label.setLabelText("首页");
    EXPECT_EQ(label.textButton()->text(), "首页");
}

TEST(QBaseMaskWidget, LabelIsPlacedForANewTextOrANewWidth)
{
    QBaseMaskWidget mask;
    QLabel *label = mask.textLabel();
    // The mask lets mouse events reach the widgets below and draws no background of its own.
    EXPECT_TRUE(mask.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(mask.testAttribute(Qt::WA_TranslucentBackground));
    struct Step {
        int width, height;
        const char *text;
        QRect expected;
    };
    const Step steps[] = {
        {200, 100, "A", {0, 0, 200, 100}}, // new text
        {200, 120, "A", {0, 0, 200, 120}}, // no width remembered yet: placed, 200 remembered
        {200, 140, "A", {0, 0, 200, 120}}, // same text, same width: nothing
        {240, 140, "A", {0, 0, 240, 140}}, // new width
        {240, 90, "B", {0, 0, 240, 90}},   // new text
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(QString("%1x%2 %3").arg(step.width).arg(step.height).arg(step.text).toStdString());
        // The label is placed at (0, 0, width, height) when the text is new or the width differs
        // from the remembered one. A new height alone, as in the third step, leaves it at 200×120.
        mask.setMaskText(step.width, step.height, step.text);
        EXPECT_EQ(label->geometry(), step.expected);
        EXPECT_EQ(label->text(), step.text);
    }
    // setState does not move the label; it stays where the last setMaskText put it.
    mask.setState(3);
    EXPECT_EQ(label->geometry(), QRect(0, 0, 240, 90));
}
