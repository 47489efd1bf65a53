/*
 * Checks the message-code table and CGlobalInstance::getErrorByCode, which turns a code into user
 * text. Plain codes give the table text alone, and other table codes get ",Error code:" and the
 * number appended. A code that is not in the table gives the unknown-error text with its number
 * and writes one debug line. Translation tests load a QTranslator from a resource and install it
 * for one test only; TearDown removes it, and texts are looked up in the context "QObject". Debug
 * output is caught by a Qt message handler that collects lines into a file-scope list.
 */
#include "CGlobalInstance.h"
#include "MessageCodes.h"
#include "ShellTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <set>

namespace {

// Filled by captureMessages only while it is installed as the handler. It has no lock, because
// only one thread logs in these tests.
QStringList s_debugLines;

void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_debugLines << message;
}

class MessageCodesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A failed load or install leaves m_installed false, so nothing is removed that was never
        // installed.
        if (m_installed) {
            QCoreApplication::removeTranslator(&m_translator);
        }
    }

    void useTranslation(const QString &resource)
    {
        // A failed ASSERT in this helper returns only from the helper; the calling test then goes
        // on without a translator.
        ASSERT_TRUE(m_translator.load(resource)) << resource.toStdString();
        ASSERT_TRUE(QCoreApplication::installTranslator(&m_translator));
        m_installed = true;
    }

    QTranslator m_translator;
    bool m_installed = false;
};

TEST_F(MessageCodesTest, TableIsCompleteAndOrdered)
{
    std::size_t count = 0;
    const MessageCode *rows = messageCodes(&count);
    // The codes must be strictly ascending, which also makes them unique. A new row goes in code
    // order, and this count must be raised with it.
    EXPECT_EQ(count, 137u);
    std::set<int> seen;
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(seen.insert(rows[i].code).second) << rows[i].code;
        if (i > 0) {
            EXPECT_LT(rows[i - 1].code, rows[i].code);
        }
    }
}

TEST_F(MessageCodesTest, SourceTexts)
{
    struct Case {
        int code;
        const char *text;
    };
    // Codes 0, 100015, 100029 and 100000 are plain and give bare text. Table codes such as 604 get
    // the suffix. Codes 100030, 100028, 1, 200 and -1 fall back to the unknown text.
    const Case cases[] = {
        {0, "Request timeout"},
        {100015, "Network error"},
        {100029, "Set up successfully, restart and take effect."},
        {100000, "This operation will modify the participant's main audio switch, whether to continue"},
        {604, "Login failed,Error code:604"},
        {107, "Passeord is null,Error code:107"},
        {405, "Videobridget is not found,Error code:405"},
        {414, "Conference endtime should be less than current time ,Error code:414"},
        {417, " Participants are required,Error code:417"},
        {4031, "Conference resource is full,Error code:4031"},
        {300417, "Moderator kicks you out from conference,Error code:300417"},
        {700105, "Too less partipants in conferece,share failed,Error code:700105"},
        {100030, "Unkown Error,Error code:100030"},
        {100028, "Unkown Error,Error code:100028"},
        {1, "Unkown Error,Error code:1"},
        {200, "Unkown Error,Error code:200"},
        {-1, "Unkown Error,Error code:-1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CGlobalInstance::getErrorByCode(c.code), QString(c.text)) << c.code;
    }
}

TEST_F(MessageCodesTest, UnknownCodeWritesOneDebugLine)
{
    s_debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    // The known code 604 logs nothing; only the unknown -1 logs. The line is the returned text
    // followed by ":,Error code:" and the code again.
    CGlobalInstance::getErrorByCode(604);
    CGlobalInstance::getErrorByCode(-1);
    qInstallMessageHandler(previous);
    ASSERT_EQ(s_debugLines.size(), 1);
    EXPECT_EQ(s_debugLines[0], QString("Unkown Error,Error code:-1:,Error code:-1"));
}

TEST_F(MessageCodesTest, EnglishShowsEveryTextAsWritten)
{
    // The start-up loads the English file under this very path.
    useTranslation(":i18n/en");
    std::size_t count = 0;
    const MessageCode *rows = messageCodes(&count);
    for (std::size_t i = 0; i < count; ++i) {
        // With the English file loaded, every row must come back exactly as its source text, so
        // that file must change no text.
        const QString expected = isPlainMessageCode(rows[i].code)
                                     ? QString(rows[i].text)
                                     : QString(rows[i].text) + ",Error code:" + QString::number(rows[i].code);
        EXPECT_EQ(CGlobalInstance::getErrorByCode(rows[i].code), expected) << rows[i].code;
    }
    // Code 9 is not in the table.
    EXPECT_EQ(CGlobalInstance::getErrorByCode(9), QString("Unkown Error,Error code:9"));
}

TEST_F(MessageCodesTest, ChineseTranslatesEveryRow)
{
    useTranslation(":/i18n/cn");
    std::size_t count = 0;
    const MessageCode *rows = messageCodes(&count);
    for (std::size_t i = 0; i < count; ++i) {
        // Every row must have a Chinese translation in the "QObject" context that differs from the
        // source and is not blank.
        const QString translated = QCoreApplication::translate("QObject", rows[i].text);
        EXPECT_NE(translated, QString(rows[i].text)) << rows[i].code;
        EXPECT_FALSE(translated.trimmed().isEmpty()) << rows[i].code;
    }
    EXPECT_EQ(CGlobalInstance::getErrorByCode(0), QString::fromUtf8("请求超时"));
    EXPECT_EQ(CGlobalInstance::getErrorByCode(100015), QString::fromUtf8("网络错误"));
    EXPECT_EQ(CGlobalInstance::getErrorByCode(604), QString::fromUtf8("登录失败，错误码：604"));
    EXPECT_EQ(CGlobalInstance::getErrorByCode(300103), QString::fromUtf8("用户名不能为空，错误码：300103"));
    // An unknown code is translated as well, suffix included.
    EXPECT_EQ(CGlobalInstance::getErrorByCode(-5), QString::fromUtf8("未知错误，错误码：-5"));
}

} // namespace
