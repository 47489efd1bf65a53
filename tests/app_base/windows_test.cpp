// MessageBox, QNoticeWidget and SystemTray, offscreen, in both languages.
#include "ShellTestEnvironment.h"

#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "MessageBox.h"
#include "QNoticeWidget.h"
#include "Settings.h"
#include "SystemTray.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <memory>

namespace {

// Generous limits for a loaded machine; the waits end as soon as the
// condition holds.
constexpr int kLimitMs = 20000;

// Keeps the three places that hold the language in step: the g_language value, the interface
// language and one installed translator. The single QTranslator is reused on every call, and the
// destructor uninstalls it so the next test starts without it.
class Language {
public:
    // 0 Chinese, 1 English: g_language, the interface language and the
    // installed translator.
    void use(int language)
    {
        g_language = language;
        CGlobalInstance::setInterfaceLanguage(language);
        // The translator is uninstalled before it is reloaded so that the same object is never
        // installed twice. Removing a translator that was never installed just returns false, so
        // the first call is harmless.
        QCoreApplication::removeTranslator(&m_translator);
        // An ASSERT inside a void helper ends only this function, not the test. If loading fails,
        // the translator stays uninstalled and the test carries on in untranslated texts.
        ASSERT_TRUE(m_translator.load(language == 1 ? ":/i18n/en" : ":/i18n/cn"));
        QCoreApplication::installTranslator(&m_translator);
    }
    ~Language() { QCoreApplication::removeTranslator(&m_translator); }

private:
    // Must outlive its installation, which is why the destructor removes it before the member is
    // destroyed.
    QTranslator m_translator;
};

QLabel *label(QWidget *window, const char *name)
{
    // findChild searches all descendants by object name and yields null when nothing matches.
    // Callers dereference the result directly, so these names have to match the forms' object
    // names.
    return window->findChild<QLabel *>(name);
}

QPushButton *button(QWidget *window, const char *name)
{
    return window->findChild<QPushButton *>(name);
}

bool sameImage(const QLabel *shown, const char *path)
{
    // Both sides are turned into QImage, whose comparison checks size, format and every pixel. The
    // label therefore has to show the resource image unscaled.
    return shown->pixmap(Qt::ReturnByValue).toImage() == QPixmap(path).toImage();
}

// Shows the box and gives the keyboard focus to one of its buttons.
void focusButton(MessageBox *box, const char *name)
{
    // Keyboard focus only sticks to a widget in the active window, so the box is shown and made
    // active before setFocus is called.
    box->show();
    QApplication::setActiveWindow(box);
    button(box, name)->setFocus();
    // As in Language::use, a failed assert here returns only from this helper, not from the
    // calling test.
    ASSERT_TRUE(button(box, name)->hasFocus());
}

bool gone(const QPointer<QWidget> &widget)
{
    // qWaitFor keeps processing events while it waits, so timers and deferred deletes run. It
    // returns true as soon as the QPointer turns null, or false after kLimitMs.
    return QTest::qWaitFor([&widget]() { return widget.isNull(); }, kLimitMs);
}

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from a cleared home and the application style sheet, so settings
        // written by one test cannot reach the next.
        shelltest::clearHome();
        CommonHelper::setStyle(":/qss/style.qss");
    }
    void TearDown() override
    {
        // Every window a test left open, including boxes and menus, is queued for deletion. The
        // deferred deletes are then forced right away, so later tests that scan topLevelWidgets
        // see only their own windows.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            widget->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qApp->setStyleSheet(QString());
    }
    // Its destructor runs after TearDown and uninstalls the translator that the test last used.
    Language m_language;
};

} // namespace

TEST_F(WindowsTest, MessageBoxShowsTheCodeTextInBothLanguages)
{
    struct Case {
        int language;
        const char *title, *ok, *cancel, *text;
    };
    const Case cases[] = {{0, "提示", "确定", "取消", "网络错误"}, {1, "Information", "OK", "Cancel", "Network error"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The language is switched before the box is built, because the texts checked below are
        // read when the box is constructed.
        m_language.use(c.language);
        // This box has WA_DeleteOnClose but is never shown or closed, so it is deleted by hand at
        // the end of the iteration.
        auto *box = new MessageBox(100015, true, nullptr);
        EXPECT_EQ(label(box, "lblMsgText")->text(), CGlobalInstance::getErrorByCode(100015));
        EXPECT_EQ(label(box, "lblMsgText")->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(button(box, "btnOK")->text(), QString::fromUtf8(c.ok));
        EXPECT_EQ(button(box, "btnCancel")->text(), QString::fromUtf8(c.cancel));
        EXPECT_TRUE(button(box, "btnCancel")->isHidden());
        EXPECT_TRUE(sameImage(label(box, "lblMsgImage"), ":/icons/error"));
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

        // setImportant(true) shows Cancel and swaps the error icon for the important one, while
        // leaving the coded text untouched.
        box->setImportant(true);
        EXPECT_FALSE(button(box, "btnCancel")->isHidden());
        EXPECT_TRUE(sameImage(label(box, "lblMsgImage"), ":/icons/important"));
        EXPECT_EQ(label(box, "lblMsgText")->text(), QString::fromUtf8(c.text));
        delete box;
    }
}

TEST_F(WindowsTest, MessageBoxVariants)
{
    m_language.use(1);
    struct Case {
        const char *name;
        std::function<void(MessageBox *)> apply;
        bool cancel;
        const char *icon;
        const char *text;
    };
    // Each entry holds a modifier applied to a fresh box for code 100029, plus the expected Cancel
    // visibility, icon and text. setImportant(false) keeps the coded text, while the three setters
    // replace it with their argument.
    const Case cases[] = {
        {"setImportant(false)", [](MessageBox *b) { b->setImportant(false); }, false, ":/icons/important",
         "Set up successfully, restart and take effect."},
        {"setImportantText", [](MessageBox *b) { b->setImportantText("Copied"); }, false, ":/icons/important",
         "Copied"},
        {"setQuestion", [](MessageBox *b) { b->setQuestion("Sure?"); }, true, ":/icons/important", "Sure?"},
        {"setError", [](MessageBox *b) { b->setError("Broken"); }, false, ":/icons/error", "Broken"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox box(100029, false, nullptr);
        // The box lives on the stack and is destroyed at the end of the iteration. Turning off
        // delete-on-close means nothing can delete it a second time.
        box.setAttribute(Qt::WA_DeleteOnClose, false);
        c.apply(&box);
        EXPECT_EQ(button(&box, "btnCancel")->isHidden(), !c.cancel);
        EXPECT_TRUE(sameImage(label(&box, "lblMsgImage"), c.icon));
        EXPECT_EQ(label(&box, "lblMsgText")->text(), c.text);
    }
}

TEST_F(WindowsTest, MessageBoxAnswers)
{
    m_language.use(1);
    struct Case {
        const char *name;
        const char *focus;
        std::function<void(MessageBox *)> act;
        int ok, cancel;
        bool closes;
    };
    // Each row lists the button that holds focus, the action, the expected sigOk and sigCancel
    // counts, and whether the box deletes itself. Return on Cancel closes the box without emitting
    // either signal. Escape and other keys leave it open.
    const Case cases[] = {
        {"Return on OK", "btnOK", [](MessageBox *b) { QTest::keyClick(b, Qt::Key_Return); }, 1, 0, true},
        {"Enter on OK", "btnOK", [](MessageBox *b) { QTest::keyClick(b, Qt::Key_Enter); }, 1, 0, true},
        {"Return on Cancel", "btnCancel", [](MessageBox *b) { QTest::keyClick(b, Qt::Key_Return); }, 0, 0, true},
        {"Escape", "btnOK", [](MessageBox *b) { QTest::keyClick(b, Qt::Key_Escape); }, 0, 0, false},
        {"another key", "btnCancel", [](MessageBox *b) { QTest::keyClick(b, Qt::Key_A); }, 0, 0, false},
        {"click OK", "btnCancel", [](MessageBox *b) { button(b, "btnOK")->click(); }, 1, 0, true},
        {"click Cancel", "btnOK", [](MessageBox *b) { button(b, "btnCancel")->click(); }, 0, 1, true},
        {"title bar close", "btnOK", [](MessageBox *b) { b->close(); }, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *box = new MessageBox(100003, true, nullptr);
        // setImportant(true) is needed so that Cancel is visible and can take focus and clicks.
        box->setImportant(true);
        QPointer<QWidget> guard(box);
        focusButton(box, c.focus);
        QSignalSpy ok(box, &MessageBox::sigOk);
        QSignalSpy cancel(box, &MessageBox::sigCancel);
        c.act(box);
        // A close with WA_DeleteOnClose only posts a deferred delete. Forcing it here makes
        // guard.isNull() show whether the box closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ok.count(), c.ok);
        EXPECT_EQ(cancel.count(), c.cancel);
        EXPECT_EQ(guard.isNull(), c.closes);
        // This deletes a box that stayed open. When the box already deleted itself, the guard
        // yields null and deleting null does nothing.
        delete guard.data();
    }
}

TEST_F(WindowsTest, MessageBoxAutoCloseOnlyWhileOpen)
{
    auto *open = new MessageBox(100029, true, nullptr);
    auto *closed = new MessageBox(100029, true, nullptr);
    QPointer<QWidget> openGuard(open), closedGuard(closed);
    QSignalSpy ok(open, &MessageBox::sigOk);
    open->showCenter();
    open->autoClose();
    closed->showCenter();
    closed->autoClose();
    closed->close(); // the user closed it first; its timer dies with it
    // The closed box is waited on first. While it disappears, the auto-close of the open box must
    // not yet have fired.
    ASSERT_TRUE(gone(closedGuard));
    EXPECT_TRUE(open->isVisible());
    // The open box then removes itself through its timer, and the zero count below shows that
    // auto-closing emits no sigOk.
    EXPECT_TRUE(gone(openGuard));
    EXPECT_EQ(ok.count(), 0);
}

TEST_F(WindowsTest, MessageBoxPlacement)
{
    struct Case {
        QSize screen, box;
        QPoint expected;
    };
    // x is half of (screen − box), truncated, and y is the same less 32. Worked through:
    // (1920−300)/2 = 810 and (1080−150)/2 − 32 = 433. Then (1366−301)/2 = 532.5, which truncates
    // to 532, and (768−151)/2 − 32 = 276. A box larger than the screen gets negative coordinates,
    // (−50, −82), with no clamping.
    const Case cases[] = {{{1920, 1080}, {300, 150}, {810, 433}},
                          {{1366, 768}, {301, 151}, {532, 276}},
                          {{800, 600}, {900, 700}, {-50, -82}}};
    for (const Case &c : cases) {
        EXPECT_EQ(MessageBox::centerPosition(c.screen, c.box), c.expected);
    }
    auto *box = new MessageBox(100015, true, nullptr);
    box->showCenter();
    EXPECT_TRUE(box->isVisible());
    // showCenter places the box with the same formula, using the screen size from CGlobalInstance.
    EXPECT_EQ(box->pos(), MessageBox::centerPosition(CGlobalInstance::getScreenRect().size(), box->size()));
    delete box;
}

// The form is 300 x 150; a long text must still be shown whole.
TEST_F(WindowsTest, MessageBoxGrowsForALongText)
{
    m_language.use(1);
    const QString text = "This operation will kick the participant out of the room, whether to continue. "
                         "This operation will grant the host moderator permission, whether to continue.";
    for (const char *variant : {"error", "question"}) {
        SCOPED_TRACE(variant);
        // Code 0 is used because the text comes entirely from setError or setQuestion.
        auto *box = new MessageBox(0, true, nullptr);
        variant == std::string("error") ? box->setError(text) : box->setQuestion(text);
        box->showCenter();
        QLabel *msg = label(box, "lblMsgText");
        // The box must widen past the 300-pixel form. The label must also be at least as tall as
        // the wrapped text needs at its width, stay inside the box and end above the OK button.
        EXPECT_GT(box->width(), 300);
        EXPECT_GE(msg->height(), msg->heightForWidth(msg->width()));
        EXPECT_GE(msg->geometry().bottom(), msg->geometry().top());
        EXPECT_LE(msg->geometry().right(), box->width());
        EXPECT_LT(msg->geometry().bottom(), button(box, "btnOK")->geometry().top());
        delete box;
    }
    // A short text keeps the form's size.
    auto *box = new MessageBox(100015, true, nullptr);
    box->showCenter();
    EXPECT_EQ(box->size(), QSize(300, 150));
    delete box;
}

TEST_F(WindowsTest, NoticesStackInTheUpperRightCorner)
{
    struct Case {
        QRect area;
        int index;
        QPoint expected;
    };
    // x is area.x + area.width − 321 and y is area.y + index × 100. For example, 0 + 1280 − 321 =
    // 959, and for the offset area 100 + 800 − 321 = 579 with 50 + 1 × 100 = 150. Every notice is
    // 300 × 80.
    const Case cases[] = {{{0, 0, 1280, 720}, 0, {959, 0}},
                          {{0, 0, 1280, 720}, 1, {959, 100}},
                          {{0, 0, 1280, 720}, 2, {959, 200}},
                          {{100, 50, 800, 600}, 1, {579, 150}}};
    for (const Case &c : cases) {
        QNoticeWidget notice(c.index, 0, c.area, nullptr);
        EXPECT_EQ(notice.pos(), c.expected);
        EXPECT_EQ(notice.size(), QSize(300, 80));
    }
}

TEST_F(WindowsTest, NoticeTextsInBothLanguages)
{
    struct Case {
        int language, type;
        const char *title, *content;
    };
    // The title depends only on the language and the content on the type. Type 14 and type −1 lie
    // outside the table and get empty content.
    const Case cases[] = {{0, 0, "提示", "有参会者进入会议室"},
                          {0, 8, "提示", "主持人离开会议室，会议室将在5分钟后关闭"},
                          {0, 12, "提示", "取消会议室禁视频"},
                          {0, 13, "提示", "共享的窗口已关闭，共享已结束"},
                          {1, 0, "Information", "new participant comes into conference"},
                          {1, 8, "Information", "Lost morderator,conference will be close in 5 mins"},
                          {1, 13, "Information", "The shared window was closed: sharing has ended"},
                          {1, 14, "Information", ""},
                          {1, -1, "Information", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.language).arg(c.type).toStdString());
        m_language.use(c.language);
        QNoticeWidget notice(0, c.type, QRect(0, 0, 1280, 720), nullptr);
        EXPECT_EQ(label(&notice, "m_lblTitle")->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(label(&notice, "m_lblContent")->text(), QString::fromUtf8(c.content));
    }
    // Every type has its own text.
    m_language.use(0);
    QStringList texts;
    // Types 0 to 13 are collected in Chinese. After duplicates are removed, 14 entries must
    // remain, so no two types share a text.
    for (int type = 0; type <= 13; ++type) {
        texts << QNoticeWidget::noticeText(type);
    }
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), 14);

    // A change of language leaves a shown notice's text as it is.
    QNoticeWidget notice(0, 3, QRect(0, 0, 1280, 720), nullptr);
    m_language.use(1);
    // The notice was built in Chinese. Even after the switch to English and an explicit
    // slotTranslatorLanguage call, its content stays in Chinese.
    notice.slotTranslatorLanguage();
    EXPECT_EQ(label(&notice, "m_lblContent")->text(), QString::fromUtf8("您已被设置为主持人"));
}

TEST_F(WindowsTest, NoticeClosesAfterItsTimeAndOnTheCloseButton)
{
    std::unique_ptr<QNoticeWidget> timed(new QNoticeWidget(0, 13, QRect(0, 0, 1280, 720), nullptr));
    std::unique_ptr<QNoticeWidget> clicked(new QNoticeWidget(1, 2, QRect(0, 0, 1280, 720), nullptr));
    QSignalSpy timedSpy(timed.get(), &QNoticeWidget::sigCloseWidget);
    QSignalSpy clickedSpy(clicked.get(), &QNoticeWidget::sigCloseWidget);
    timed->show();
    clicked->show();

    // The close button emits sigCloseWidget carrying the notice itself but does not hide it.
    // Hiding and deleting are left to whoever receives the signal.
    clicked->findChild<QToolButton *>("m_btnClose")->click();
    ASSERT_EQ(clickedSpy.count(), 1);
    EXPECT_EQ(clickedSpy.at(0).at(0).value<QNoticeWidget *>(), clicked.get());
    EXPECT_TRUE(clicked->isVisible()) << "the owner closes it";

    // Type 13 closes itself on a timer. The wait ends on the first emission, which must carry the
    // notice itself and leave it hidden.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return timedSpy.count() > 0; }, kLimitMs));
    EXPECT_EQ(timedSpy.count(), 1);
    EXPECT_EQ(timedSpy.at(0).at(0).value<QNoticeWidget *>(), timed.get());
    EXPECT_FALSE(timed->isVisible());
    // The owner deletes it; the notice has not deleted itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QNoticeWidget::noticeText(0).isEmpty(), false);
    // The unique_ptr deletes the timed notice here, and the clicked one at the end of the scope,
    // before TearDown runs.
    timed.reset();
}

TEST_F(WindowsTest, TrayMenuAndClicks)
{
    m_language.use(0);
    SystemTray tray(nullptr);
    EXPECT_FALSE(tray.isVisible());
    EXPECT_EQ(tray.trayIcon()->toolTip(), QString::fromUtf8("Tavro桌面应用"));
    // The context menu holds exactly the language entry and exit, in that order. The language
    // entry opens a submenu with the Chinese and English entries, and in language 0 Chinese starts
    // checked.
    EXPECT_EQ(tray.contextMenu()->actions(), QList<QAction *>({tray.switchLanguageAction(), tray.exitAction()}));
    EXPECT_EQ(tray.switchLanguageAction()->menu(), tray.languageMenu());
    EXPECT_EQ(tray.languageMenu()->actions(), QList<QAction *>({tray.chineseAction(), tray.englishAction()}));
    EXPECT_EQ(tray.switchLanguageAction()->text(), QString::fromUtf8("切换语言"));
    EXPECT_EQ(tray.chineseAction()->text(), QString::fromUtf8("中文（简体）"));
    EXPECT_EQ(tray.englishAction()->text(), QString::fromUtf8("英文"));
    EXPECT_EQ(tray.exitAction()->text(), QString::fromUtf8("退出"));
    EXPECT_TRUE(tray.chineseAction()->isChecked());
    EXPECT_FALSE(tray.englishAction()->isChecked());
    EXPECT_FALSE(tray.trayIcon()->icon().isNull());

    QSignalSpy show(&tray, &SystemTray::sigShowMainWindow);
    QSignalSpy exit(&tray, &SystemTray::sigExitApplication);
    QSignalSpy language(&tray, &SystemTray::sigTranslatorLanguage);
    // Of these four activation reasons, exactly one raises sigShowMainWindow.
    emit tray.trayIcon()->activated(QSystemTrayIcon::Trigger);
    emit tray.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    emit tray.trayIcon()->activated(QSystemTrayIcon::MiddleClick);
    emit tray.trayIcon()->activated(QSystemTrayIcon::Unknown);
    EXPECT_EQ(show.count(), 1);
    // A Context activation pops up the context menu. The menu is hidden again before exit is
    // triggered.
    tray.activeTray(QSystemTrayIcon::Context);
    EXPECT_TRUE(tray.contextMenu()->isVisible());
    tray.contextMenu()->hide();
    tray.exitAction()->trigger();
    // Triggering exit emits only sigExitApplication, with no show or language signal.
    EXPECT_EQ(exit.count(), 1);
    EXPECT_EQ(show.count(), 1);
    EXPECT_EQ(language.count(), 0);
}

TEST_F(WindowsTest, TrayLanguageSwitch)
{
    // Collects the visible MessageBox windows among the top-level widgets. Each earlier iteration
    // waits until its box is gone, so the count belongs to the current case only.
    const auto messageBoxes = []() {
        QList<MessageBox *> boxes;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<MessageBox *>(widget)) {
                if (box->isVisible()) {
                    boxes << box;
                }
            }
        }
        return boxes;
    };
    struct Case {
        const char *name;
        int start;    // language in force
        bool english; // the entry chosen
        int stored;   // g_language and the setting afterwards (-1: no setting written)
        bool zhMark, enMark;
        bool message;
    };
    // Picking the other language checks only the picked entry, stores it and shows one notice box.
    // Picking the language already in force unchecks both entries and writes nothing, so the
    // setting reads −1.
    const Case cases[] = {
        {"English while Chinese", 0, true, 1, false, true, true},
        {"Chinese while English", 1, false, 0, true, false, true},
        {"Chinese while Chinese", 0, false, -1, false, false, false},
        {"English while English", 1, true, -1, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The home is cleared on every iteration so that a setting written by the previous case
        // does not show up in this one.
        shelltest::clearHome();
        m_language.use(c.start);
        SystemTray tray(nullptr);
        QSignalSpy language(&tray, &SystemTray::sigTranslatorLanguage);
        const QString exitText = tray.exitAction()->text();
        (c.english ? tray.englishAction() : tray.chineseAction())->trigger();

        EXPECT_EQ(tray.chineseAction()->isChecked(), c.zhMark);
        EXPECT_EQ(tray.englishAction()->isChecked(), c.enMark);
        EXPECT_EQ(g_language.load(), c.stored == -1 ? c.start : c.stored);
        EXPECT_EQ(Settings().getInt("/Language/language"), c.stored);
        // The menu texts are not retranslated, and sigTranslatorLanguage is never emitted. The
        // switch takes effect only at the next start.
        EXPECT_EQ(tray.exitAction()->text(), exitText) << "texts change at the next start";
        EXPECT_EQ(language.count(), 0);

        const QList<MessageBox *> boxes = messageBoxes();
        ASSERT_EQ(boxes.size(), c.message ? 1 : 0);
        if (c.message) {
            // The box carries the text of code 100029, has no Cancel button, and must delete
            // itself within kLimitMs.
            EXPECT_EQ(label(boxes[0], "lblMsgText")->text(), CGlobalInstance::getErrorByCode(100029));
            EXPECT_TRUE(button(boxes[0], "btnCancel")->isHidden());
            QPointer<QWidget> guard(boxes[0]);
            EXPECT_TRUE(gone(guard)) << "closes itself";
        }
    }
}

// The menus are windows of their own: a caller that deletes every window
// (the screenshot program, a window sweep at exit) may delete them first.
TEST_F(WindowsTest, TrayOutlivesItsMenus)
{
    auto *tray = new SystemTray(nullptr);
    // Deleting the language menu also deletes the actions it owns, so their accessors must then
    // report null. Destroying the tray afterwards must not touch the deleted menus.
    delete tray->languageMenu(); // takes the language actions with it
    delete tray->contextMenu();
    EXPECT_EQ(tray->chineseAction(), nullptr);
    EXPECT_EQ(tray->exitAction(), nullptr);
    delete tray;
}
