// Contacts against the local conference service in demo mode with the real
// libraries: the rows' pictures (kept, refused and fetched again), finding
// and adding a contact, and rows that follow their peers' presence.

#include "../app_main/MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "AddContactsWidget.h"
#include "ContactItem.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "PictureFetcher.h"
#include "PictureFixtures.h"
#include "QBaseContactsWidget.h"
#include "QBaseSearchLineEdit.h"
#include "RecentsItem.h"
#include "Sqlite3.h"
#include "TypedText.h"
#include "ui_AddContactsWidget.h"
#include "ui_ContactItem.h"
#include "ui_MainWindow.h"
#include "ui_RecentsItem.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/demo_people.h"
#include "tavro_test_support/ignoring_callback.h"
#include "tavro_test_support/sign_in.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using maintest::waitFor;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVRO_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAVRO_SANITIZER_BUILD 1
#endif
#endif

// What a client of its own is told: only its network errors are counted.
class PeerWords : public tavro_test::IgnoringCallback {
public:
    void onNetworkError() override { ++m_networkErrors; }
    int networkErrors() const { return m_networkErrors.load(); }

private:
    std::atomic<int> m_networkErrors{0};
};

class ContactsService : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tavro_test::trustTestCa();
        s_service = new tavro_test::ConferenceService();
        tavro_test::installDemo(*s_service);
        maintest::keepUpdateCheckLocal();
    }
    static void TearDownTestSuite()
    {
        delete s_service;
        s_service = nullptr;
    }
    void SetUp() override
    {
        g_isLogin = false;
        g_showOffline = true;
        CGlobalInstance::getInterface();
        m_window = std::make_unique<MainWindow>();
        CGlobalInstance::setMainWindow(m_window.get());
        m_window->loginWidget()->hide();
    }
    void TearDown() override
    {
        maintest::closeMessageBoxes();
        if (g_isLogin) {
            m_window->logout();
        }
        CGlobalInstance::setMainWindow(nullptr);
        CGlobalInstance::releaseInterface();
        m_window.reset();
        g_showOffline = false;
        maintest::settle();
    }
    static std::string server() { return "127.0.0.1:" + std::to_string(s_service->httpsPort()); }
    Ui::MainWindow *ui() { return m_window->form(); }
    static QString address(const std::string &path) { return QString::fromStdString("https://" + server() + path); }
    void signIn(const std::string &user)
    {
        CGlobalInstance::setSessionText(&user_session::server, server());
        CGlobalInstance::setSessionText(&user_session::loginName, user);
        // What the login window keeps: the program signs in again with it
        // after a loss (a handshake that runs out on a loaded machine).
        CGlobalInstance::setSessionText(&user_session::password, user + "-demo");
        ASSERT_EQ(CGlobalInstance::getInterface()->Login(server(), user, user + "-demo", server()), 0);
        // Signed in once the service holds the program's signalling open, so
        // that the rows a test looks at are those of the sign-in that stays.
        ASSERT_TRUE(waitFor([] {
            const std::string jid = CGlobalInstance::sessionText(&user_session::userJid);
            const std::string uid = jid.substr(0, jid.find('@'));
            return !uid.empty() && signallingOpen(uid);
        })) << "the program's signalling never opened";
    }
    ContactItem *contactRow(const std::string &userId)
    {
        QListWidget *list = m_window->contactsWidget()->listWidget();
        for (int i = 0; i < list->count(); ++i) {
            auto *row = qobject_cast<ContactItem *>(list->itemWidget(list->item(i)));
            if (row != nullptr && row->userId() == userId) {
                return row;
            }
        }
        return nullptr;
    }
    // Whether the service holds an open signalling connection of userId.
    static bool signallingOpen(const std::string &userId)
    {
        for (int id : s_service->connections()) {
            const auto connection = s_service->connection(id);
            if (connection && connection->query.count("uid") != 0 && connection->query.at("uid") == userId) {
                return true;
            }
        }
        return false;
    }
    // Signs a client of its own in as user (whose id is userId) and waits
    // until the service holds its signalling open: only then do its coming
    // and going reach the others. A handshake that runs out on a loaded
    // machine is reported to it as a network error; it then signs in again.
    static void signInPeer(TavroInterface &client, const PeerWords &words, const std::string &user,
                           const std::string &userId)
    {
        ASSERT_TRUE(
            tavro_test::signInUntilOpen([&] { return client.Login(server(), user, user + "-demo", server()) == 0; },
                                        [&] { return signallingOpen(userId); }, [&] { return words.networkErrors(); },
                                        [](const std::function<bool()> &pred) { waitFor(pred); }))
            << "the signalling of " << user << " never opened";
    }
    static int requestsFor(const std::string &path)
    {
        int count = 0;
        for (const auto &request : s_service->requests()) {
            count += request.path == path ? 1 : 0;
        }
        return count;
    }
    // Fetches `url` for `userId` with a fetcher of its own; the saved path
    // ("" when it failed).
    static QString fetch(const QString &userId, const QString &url)
    {
        PictureFetcher fetcher;
        QSignalSpy done(&fetcher, &PictureFetcher::finished);
        fetcher.fetch(userId, url);
        EXPECT_TRUE(waitFor([&] { return done.count() == 1; }, 40000)) << url.toStdString();
        return done.isEmpty() ? QString() : done.at(0).at(1).toString();
    }

    static tavro_test::ConferenceService *s_service;
    std::unique_ptr<MainWindow> m_window;
};

tavro_test::ConferenceService *ContactsService::s_service = nullptr;

TEST_F(ContactsService, ContactRowsShowTheirPicturesAndAFailedOneRecordsNothing)
{
    signIn("demo");
    m_window->selectPage(4);
    ContactItem *carol = contactRow("10003");
    ContactItem *lee = contactRow("lee2a");
    ASSERT_NE(carol, nullptr);
    ASSERT_NE(lee, nullptr);
    EXPECT_EQ(lee->form()->lblContactName->text(), QString::fromUtf8("\xe6\x9d\x8e\xe6\x98\x8e"));
    const QString photos = CGlobalInstance::getPhotoPath("");
    ASSERT_TRUE(waitFor([&] { return QFileInfo(photos + "lee2a_LEE2A.png").isFile(); }));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(photos + "10003_10003.png").isFile(); }));
    QString stored;
    ASSERT_TRUE(waitFor([&] { return Sqlite3::Instance()->getPhotoByUserId("lee2a", stored) && !stored.isEmpty(); }));
    EXPECT_EQ(stored, photos + "lee2a_LEE2A.png");

    // No address, a 404 and an answer that is no image: the default picture
    // stays and nothing is recorded.
    for (const char *id : {"10010", "10011", "10012"}) {
        ASSERT_NE(contactRow(id), nullptr) << id;
        QString none;
        Sqlite3::Instance()->getPhotoByUserId(id, none);
        EXPECT_TRUE(none.isEmpty()) << id;
    }
    EXPECT_EQ(requestsFor("/photos/10010.png"), 0);
    ASSERT_TRUE(
        waitFor([&] { return requestsFor("/photos/10011.png") == 1 && requestsFor("/photos/10012.png") == 1; }));
    QTest::qWait(300);
    EXPECT_TRUE(QDir(photos).entryList({"10011_*", "10012_*"}).isEmpty());

    // A kept picture is shown without a request; a file gone is fetched again.
    s_service->clearRequests();
    m_window->selectPage(0);
    m_window->selectPage(4);
    EXPECT_FALSE(contactRow("10003")->form()->lblContactImage->roundPixmap().isNull());
    QFile::remove(photos + "10003_10003.png");
    m_window->selectPage(0);
    m_window->selectPage(4);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(photos + "10003_10003.png").isFile(); }));
    EXPECT_EQ(requestsFor("/photos/10003.png"), 1);
    EXPECT_EQ(requestsFor("/photos/LEE2A.png"), 0);
}

TEST_F(ContactsService, PictureBounds)
{
    QImage huge(4097, 8, QImage::Format_RGB32);
    huge.fill(Qt::red);
    QByteArray hugePng;
    QBuffer buffer(&hugePng);
    buffer.open(QIODevice::WriteOnly);
    huge.save(&buffer, "PNG");
    auto answer = [](std::string body, std::chrono::milliseconds delay = std::chrono::milliseconds(0),
                     uint64_t filler = 0) {
        return [body, delay, filler](const tavro_test::HttpRequest &) {
            tavro_test::HttpResponse response;
            response.contentType = "image/png";
            response.body = body;
            response.delay = delay;
            response.fillerBytes = filler;
            return response;
        };
    };
    s_service->route("GET", "/x/same.png", answer(tavro_test::demoPicture("A")));
    s_service->route("GET", "/y/same.png", answer(tavro_test::demoPicture("B")));
    s_service->route("GET", "/huge.png", answer(hugePng.toStdString()));
    s_service->route("GET", "/big.png", answer(tavro_test::demoPicture("C"), {}, 6u * 1024 * 1024));
    s_service->route("GET", "/stalled.png", answer(tavro_test::demoPicture("D"), std::chrono::seconds(25)));

    // Two users whose addresses end in the same file name keep two pictures.
    const QString first = fetch("U1", address("/x/same.png"));
    const QString second = fetch("u2", address("/y/same.png"));
    EXPECT_TRUE(first.endsWith("/u1_same.png")) << first.toStdString();
    EXPECT_TRUE(second.endsWith("/u2_same.png")) << second.toStdString();
    EXPECT_NE(QImage(first), QImage(second));
    EXPECT_EQ(QImage(first).size(), QSize(80, 80));
    EXPECT_EQ(PictureFetcher::cachedPicture("u1", address("/x/same.png")), first);
    EXPECT_TRUE(PictureFetcher::cachedPicture("u1", address("/x/same.png?r=2")).isEmpty());

    const struct {
        const char *what;
        QString url;
    } refused[] = {
        {"plain http", QString::fromStdString("http://" + server() + "/x/same.png")},
        {"a file", "file:///etc/hostname"},
        {"wider than 4096", address("/huge.png")},
        {"over 5 MB", address("/big.png")},
        {"stalled", address("/stalled.png")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        const QStringList before = QDir(CGlobalInstance::getPhotoPath("")).entryList(QDir::Files);
        EXPECT_TRUE(fetch("u3", c.url).isEmpty());
        EXPECT_EQ(QDir(CGlobalInstance::getPhotoPath("")).entryList(QDir::Files), before);
        QString stored;
        Sqlite3::Instance()->getPhotoByUserId("u3", stored);
        EXPECT_TRUE(stored.isEmpty());
    }
}

// Ten pictures at the limit asked for at once, as a contacts list asks for its
// rows' pictures, each of the kind that costs the most to decode (16-bit
// RGBA: 128 MB once decoded): they are fetched a few at a time and decoded
// one at a time, so the process's peak grows by about one decode, not ten.
// A sanitizer keeps freed memory aside for a while, so there is no bound to
// check there, and ten decodes of 128 MB under it take minutes on a loaded
// machine: the test runs in the plain build alone.
TEST_F(ContactsService, TenPicturesAtTheLimitAtOnceCostOneDecode)
{
#ifdef TAVRO_SANITIZER_BUILD
    GTEST_SKIP() << "a peak memory bound, which a sanitizer's allocator changes";
#endif
    const int side = PictureFetcher::kMaxSide;
    const std::string body = picturetest::png(side, side, true, 16).toStdString();
    std::vector<std::unique_ptr<PictureFetcher>> fetchers;
    std::vector<std::unique_ptr<QSignalSpy>> done;
    for (int i = 0; i < 10; ++i) {
        s_service->route("GET", "/limit/" + std::to_string(i) + ".png", [body](const tavro_test::HttpRequest &) {
            tavro_test::HttpResponse response;
            response.contentType = "image/png";
            response.body = body;
            return response;
        });
        fetchers.push_back(std::make_unique<PictureFetcher>());
        done.push_back(std::make_unique<QSignalSpy>(fetchers.back().get(), &PictureFetcher::finished));
    }
    const qint64 before = picturetest::peakResident();
    for (int i = 0; i < 10; ++i) {
        fetchers[i]->fetch(QStringLiteral("limit%1").arg(i), address("/limit/" + std::to_string(i) + ".png"));
    }
    ASSERT_TRUE(waitFor(
        [&] { return std::all_of(done.begin(), done.end(), [](const auto &spy) { return spy->count() == 1; }); },
        120000));
    const qint64 grown = picturetest::peakResident() - before;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const QString path = done[i]->at(0).at(1).toString();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QImage(path).size(), QSize(PictureFetcher::kSavedSide, PictureFetcher::kSavedSide));
    }
    EXPECT_LT(grown, qint64(150) * 1024 * 1024) << grown / (1024 * 1024) << " MB";
}

// Ten arithmetic-coded photos of 4096 x 4096 in 64 scans (a few seconds of
// decoding each, in 1.5 KB) among ten ordinary ones, asked for at once as a
// contacts list asks, each ordinary photo after a hostile one: the ordinary
// photos are kept, and the others refused without being decoded.
TEST_F(ContactsService, ArithmeticCodedPhotosAmongOrdinaryOnesAreRefusedUndecoded)
{
    const std::string hostile = picturetest::arithmeticInScans(PictureFetcher::kMaxSide, PictureFetcher::kMaxJpegScans)
                                    .toStdString();
    const std::string ordinary = picturetest::libjpegWritten(picturetest::photo(320, 240), false, false).toStdString();
    ASSERT_FALSE(hostile.empty());
    ASSERT_FALSE(ordinary.empty());
    std::vector<std::unique_ptr<PictureFetcher>> fetchers;
    std::vector<std::unique_ptr<QSignalSpy>> done;
    for (int i = 0; i < 20; ++i) {
        const std::string &body = i % 2 == 0 ? hostile : ordinary;
        s_service->route("GET", "/coded/" + std::to_string(i) + ".jpg", [body](const tavro_test::HttpRequest &) {
            tavro_test::HttpResponse response;
            response.contentType = "image/jpeg";
            response.body = body;
            return response;
        });
        fetchers.push_back(std::make_unique<PictureFetcher>());
        done.push_back(std::make_unique<QSignalSpy>(fetchers.back().get(), &PictureFetcher::finished));
    }
    const quint64 started = PictureFetcher::decodesStarted();
    for (int i = 0; i < 20; ++i) {
        fetchers[i]->fetch(QStringLiteral("coded%1").arg(i), address("/coded/" + std::to_string(i) + ".jpg"));
    }
    ASSERT_TRUE(waitFor(
        [&] { return std::all_of(done.begin(), done.end(), [](const auto &spy) { return spy->count() == 1; }); },
        120000));
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const QString path = done[i]->at(0).at(1).toString();
        if (i % 2 == 0) {
            EXPECT_TRUE(path.isEmpty());
        } else {
            EXPECT_EQ(QImage(path).size(), QSize(PictureFetcher::kSavedSide, PictureFetcher::kSavedSide));
        }
    }
    EXPECT_EQ(PictureFetcher::decodesStarted() - started, 10u);
}

TEST_F(ContactsService, FindChooseAndAddAContact)
{
    signIn("alice");
    m_window->showAddContact();
    AddContactsWidget *add = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        add = add != nullptr ? add : qobject_cast<AddContactsWidget *>(widget);
    }
    ASSERT_NE(add, nullptr);
    QPointer<AddContactsWidget> alive(add);
    auto shown = [&] {
        QStringList rows;
        for (int i = 0; i < add->resultList()->count(); ++i) {
            rows << add->resultList()->item(i)->text();
        }
        return rows;
    };
    auto searches = [] { return requestsFor("/clientApi/selectFriends/10001"); };

    // Typing runs one search with the latest text once it pauses.
    s_service->clearRequests();
    QTest::keyClicks(add->form()->edtContactName, "Osc");
    ASSERT_TRUE(waitFor([&] { return add->resultList()->isVisible() && shown() == QStringList({"Oscar"}); }));
    EXPECT_EQ(searches(), 1);
    // Results are chosen with the pointer. The window activated while they
    // show (late, on a loaded desktop) hands its focus on and chooses none.
    QApplication::setActiveWindow(nullptr);
    add->form()->edtContactName->clearFocus();
    QApplication::setActiveWindow(add);
    EXPECT_EQ(add->form()->edtContactName->text().toStdString(), "Osc");
    EXPECT_TRUE(add->resultList()->isVisible());
    add->form()->edtContactName->setText("oscar@");
    ASSERT_TRUE(waitFor([&] { return shown() == QStringList({"oscar@example.com"}); }));

    // Choosing fills both fields, hides the list and searches no more.
    const int before = searches();
    add->resultList()->setCurrentRow(0);
    EXPECT_EQ(add->form()->edtContactName->text(), "oscar@example.com");
    EXPECT_EQ(add->form()->edtContactNickname->text(), "Oscar");
    EXPECT_EQ(add->selectedUserId(), "10011");
    EXPECT_FALSE(add->resultList()->isVisible());
    QTest::qWait(2 * AddContactsWidget::kSearchDelayMs + 100);
    EXPECT_EQ(searches(), before);

    // A hand edit drops the choice; "Add" then sends nothing.
    QTest::keyClick(add->form()->edtContactName, Qt::Key_Backspace);
    EXPECT_TRUE(add->selectedUserId().empty());
    s_service->clearRequests();
    add->form()->btnAddContact->click();
    EXPECT_EQ(requestsFor("/clientApi/friends/10001/10011"), 0);
    EXPECT_TRUE(maintest::showsMessage(130));
    maintest::closeMessageBoxes();

    // Chosen again: a remark with a control character (it would go out in
    // every call to the contact) is marked, refused with a message and not
    // sent; added with an empty remark, the window closes.
    ASSERT_TRUE(waitFor([&] { return add->resultList()->isVisible() && shown().size() == 1; }));
    add->resultList()->setCurrentRow(0);
    add->form()->edtContactNickname->setText("Os\x1b[2Jcar");
    add->form()->btnAddContact->click();
    EXPECT_EQ(requestsFor("/clientApi/friends/10001/10011"), 0);
    EXPECT_TRUE(TypedText::isMarked(add->form()->edtContactNickname));
    EXPECT_TRUE(add->form()->edtContactNickname->toolTip().contains("U+001B"));
    const std::vector<QString> messages = maintest::messageTexts();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("U+001B")) << messages[0].toStdString();
    maintest::closeMessageBoxes();
    add->form()->edtContactNickname->clear();
    add->form()->btnAddContact->click();
    EXPECT_EQ(requestsFor("/clientApi/friends/10001/10011"), 1);
    ASSERT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    m_window->selectPage(4);
    ContactItem *oscar = contactRow("10011");
    ASSERT_NE(oscar, nullptr);
    EXPECT_EQ(oscar->form()->lblContactName->text(), "Oscar");

    // Oscar, now a contact, chosen again: the window says so, stays open for
    // another choice and sends nothing.
    m_window->showAddContact();
    add = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *found = qobject_cast<AddContactsWidget *>(widget);
        add = found != nullptr && found->isVisible() ? found : add;
    }
    ASSERT_NE(add, nullptr);
    add->form()->edtContactName->setText("oscar@");
    ASSERT_TRUE(waitFor([&] { return add->resultList()->isVisible() && shown().size() == 1; }));
    add->resultList()->setCurrentRow(0);
    maintest::closeMessageBoxes();
    s_service->clearRequests();
    add->form()->btnAddContact->click();
    EXPECT_EQ(requestsFor("/clientApi/friends/10001/10011"), 0);
    EXPECT_EQ(maintest::messageTexts(), std::vector<QString>({"This user is already one of your contacts"}));
    EXPECT_TRUE(add->isVisible());
}

TEST_F(ContactsService, AContactAddedWhileOnlineIsListedOnlineAtOnce)
{
    // Bob lists only online contacts; Nina, not yet among them, is signed in
    // with a client of her own.
    g_showOffline = false;
    PeerWords words;
    std::unique_ptr<TavroInterface> nina(getTavroInterface());
    nina->SetCallback(&words);
    ASSERT_NO_FATAL_FAILURE(signInPeer(*nina, words, "nina", "10010"));
    signIn("bob");
    m_window->selectPage(4);
    EXPECT_EQ(contactRow("10010"), nullptr);
    const QString before = m_window->contactsWidget()->countText();

    // Bob adds her through the add-contact window: the list asked for again
    // lists her online, although no presence of hers has come since.
    m_window->showAddContact();
    AddContactsWidget *add = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        add = add != nullptr ? add : qobject_cast<AddContactsWidget *>(widget);
    }
    ASSERT_NE(add, nullptr);
    add->form()->edtContactName->setText("nina@");
    ASSERT_TRUE(waitFor([&] { return add->resultList()->isVisible() && add->resultList()->count() == 1; }));
    add->resultList()->setCurrentRow(0);
    ASSERT_EQ(add->selectedUserId(), "10010");
    add->form()->btnAddContact->click();
    ASSERT_TRUE(waitFor([&] { return contactRow("10010") != nullptr; }));
    EXPECT_TRUE(contactRow("10010")->isOnline());
    EXPECT_TRUE(CGlobalInstance::getUserPresence("10010"));
    const QStringList counts = before.split('/');
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(m_window->contactsWidget()->countText(),
              QString("%1/%2").arg(counts[0].toInt() + 1).arg(counts[1].toInt() + 1));

    // Her next going and coming still reach the row, once the program's
    // signalling is open to carry them (on a loaded machine its first
    // handshake may run out; the program then signs in again).
    ASSERT_TRUE(waitFor([] { return signallingOpen("10002"); })) << "the program's signalling never opened";
    nina->Logout();
    EXPECT_TRUE(waitFor([&] { return contactRow("10010") == nullptr; }));
    ASSERT_NO_FATAL_FAILURE(signInPeer(*nina, words, "nina", "10010"));
    EXPECT_TRUE(waitFor([&] { return contactRow("10010") != nullptr; }));
    nina->Logout();
    nina.reset();
}

TEST_F(ContactsService, RowsFollowThePeerSigningInAndOutWhereTheyStandAndTheSearchStays)
{
    signIn("demo");
    RECENTITEM call;
    call.userid = "10010";
    call.username = "Nina";
    call.duration = 20;
    call.starttime = 1772443800;
    emit m_window->sigUpdateRecentItem(call);
    auto *recent = qobject_cast<RecentsItem *>(ui()->recentsListWidget->itemWidget(ui()->recentsListWidget->item(0)));
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(recent->isOnline());
    m_window->selectPage(4);
    ASSERT_NE(contactRow("10010"), nullptr);
    EXPECT_FALSE(contactRow("10010")->isOnline());

    // Searched for "a": the rows, their widgets and their order.
    QListWidget *list = m_window->contactsWidget()->listWidget();
    m_window->searchLineEdit()->edit()->setText("a");
    const auto searched = maintest::contactRows(list);
    ASSERT_GE(searched.size(), 2u);
    for (const auto &row : searched) {
        EXPECT_TRUE(row.first.contains("a")) << row.first.toStdString();
    }
    QPointer<ContactItem> ninaRow = contactRow("10010");
    ASSERT_FALSE(ninaRow.isNull());
    const int asked = requestsFor("/clientApi/friends/10009");

    // Nina signs in with a client of her own, and out again: her row shows
    // it where it stands, no row moves, the search stays.
    PeerWords words;
    std::unique_ptr<TavroInterface> nina(getTavroInterface());
    nina->SetCallback(&words);
    ASSERT_NO_FATAL_FAILURE(signInPeer(*nina, words, "nina", "10010"));
    ASSERT_TRUE(waitFor([&] { return recent->isOnline(); }));
    ASSERT_TRUE(waitFor([&] { return !ninaRow.isNull() && ninaRow->isOnline(); }));
    EXPECT_EQ(maintest::contactRows(list), searched);
    nina->Logout();
    ASSERT_TRUE(waitFor([&] { return !recent->isOnline(); }));
    ASSERT_TRUE(waitFor([&] { return !ninaRow.isNull() && !ninaRow->isOnline(); }));
    EXPECT_EQ(maintest::contactRows(list), searched);
    EXPECT_EQ(m_window->searchLineEdit()->edit()->text(), "a");
    EXPECT_FALSE(m_window->contactsWidget()->isBarVisible());
    EXPECT_EQ(requestsFor("/clientApi/friends/10009"), asked);
    nina.reset();
}

} // namespace
