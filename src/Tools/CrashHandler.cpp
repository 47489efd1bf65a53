#include "CrashHandler.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

namespace {

// Everything the handler needs, prepared by install(): fixed buffers only.
constexpr size_t kPathMax = 1024;
constexpr size_t kTextMax = 512;
constexpr int kMaxAttempts = 99;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

char g_dumpFolder[kPathMax]; // ends with '/'
char g_version[64];
char g_noticeProgram[kPathMax];
char g_title[kTextMax];
char g_apology[kTextMax];
char g_codeLabel[kTextMax];
char g_addrLabel[kTextMax];
long g_utcOffset = 0; // seconds east of UTC at install time
volatile sig_atomic_t g_inHandler = 0;

bool keep(char *buffer, size_t size, const QByteArray &text)
{
    if (static_cast<size_t>(text.size()) >= size) {
        return false;
    }
    std::memcpy(buffer, text.constData(), static_cast<size_t>(text.size()));
    buffer[text.size()] = '\0';
    return true;
}

// ---- async-signal-safe text building ----------------------------------------

// Appends text to out (capacity size, NUL-terminated) as far as it fits.
void append(char *out, size_t size, const char *text)
{
    size_t used = std::strlen(out);
    while (*text != '\0' && used + 1 < size) {
        out[used++] = *text++;
    }
    out[used] = '\0';
}

// Lower-case hexadecimal without prefix or leading zeros.
void toHex(unsigned long value, char *out)
{
    char digits[32];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value % 16];
        value /= 16;
    } while (value != 0);
    for (int i = 0; i < count; ++i) {
        out[i] = digits[count - 1 - i];
    }
    out[count] = '\0';
}

void toDecimal(unsigned long value, char *out, int minDigits = 1)
{
    char digits[32];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || count < minDigits);
    for (int i = 0; i < count; ++i) {
        out[i] = digits[count - 1 - i];
    }
    out[count] = '\0';
}

// "V<version>_HH-mm-ss[_N].dmp"
void buildName(char *out, size_t size, const char *version, long secondsOfDay, int attempt)
{
    char number[32];
    out[0] = '\0';
    append(out, size, "V");
    append(out, size, version);
    append(out, size, "_");
    toDecimal(static_cast<unsigned long>(secondsOfDay / 3600), number, 2);
    append(out, size, number);
    append(out, size, "-");
    toDecimal(static_cast<unsigned long>(secondsOfDay / 60 % 60), number, 2);
    append(out, size, number);
    append(out, size, "-");
    toDecimal(static_cast<unsigned long>(secondsOfDay % 60), number, 2);
    append(out, size, number);
    if (attempt > 1) {
        append(out, size, "_");
        toDecimal(static_cast<unsigned long>(attempt), number);
        append(out, size, number);
    }
    append(out, size, ".dmp");
}

void writeText(int fd, const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<size_t>(written);
    }
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Creates the report file; a file of the same name (the same second of another
// day) is kept and the new report gets a suffix.
int createReport()
{
    long seconds = (static_cast<long>(::time(nullptr)) + g_utcOffset) % 86400;
    if (seconds < 0) {
        seconds += 86400;
    }
    ::mkdir(g_dumpFolder, 0700);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        char path[kPathMax + 64];
        char name[64];
        buildName(name, sizeof name, g_version, seconds, attempt);
        path[0] = '\0';
        append(path, sizeof path, g_dumpFolder);
        append(path, sizeof path, name);
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

void startNotice(const char *code, const char *address)
{
    if (g_noticeProgram[0] == '\0') {
        return;
    }
    char *const argv[] = {g_noticeProgram,
                          g_title,
                          g_apology,
                          g_codeLabel,
                          g_addrLabel,
                          const_cast<char *>(code),
                          const_cast<char *>(address),
                          nullptr};
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's vfork() clears the stack's shadow from the thread's
    // stack bottom up to the stack pointer, which here lies on the alternate
    // signal stack: a wild range that takes seconds and gigabytes to clear.
    const pid_t child = ::fork();
#else
    const pid_t child = ::vfork();
#endif
    if (child == 0) {
        ::execve(g_noticeProgram, argv, environ);
        ::_exit(127);
    }
}

// Ends the process by the signal with its default action (the signal is
// blocked while its handler runs, so unblock it first).
[[noreturn]] void endWith(int sig)
{
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void onCrash(int sig, siginfo_t *info, void *)
{
    if (g_inHandler != 0) {
        // A crash inside the handler: end at once.
        endWith(sig);
    }
    g_inHandler = 1;

    // A signal sent by a process (kill, raise, abort) has no fault address.
    const bool sent = info == nullptr || info->si_code <= 0;
    char code[32];
    char address[32];
    toHex(static_cast<unsigned long>(sig), code);
    toHex(sent ? 0UL : reinterpret_cast<unsigned long>(info->si_addr), address);

    const int fd = createReport();
    if (fd >= 0) {
        char number[32];
        writeText(fd, "tavro_desktop ");
        writeText(fd, g_version);
        writeText(fd, " crashed\nsignal: ");
        toDecimal(static_cast<unsigned long>(sig), number);
        writeText(fd, number);
        writeText(fd, " (");
        writeText(fd, signalName(sig));
        writeText(fd, ")\n");
        if (sent) {
            writeText(fd, "sent by process: ");
            toDecimal(static_cast<unsigned long>(info != nullptr ? info->si_pid : 0), number);
            writeText(fd, number);
            writeText(fd, "\n");
        } else {
            writeText(fd, "code: ");
            toDecimal(static_cast<unsigned long>(info->si_code), number);
            writeText(fd, number);
            writeText(fd, "\nfault address: 0x");
            writeText(fd, address);
            writeText(fd, "\n");
        }
        writeText(fd, "backtrace:\n");
        void *frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }

    startNotice(code, address);

    // End with the signal itself, so the parent sees how the program died.
    endWith(sig);
}

} // namespace

namespace CrashHandler {

QString reportFileName(const QString &version, int secondsOfDay, int attempt)
{
    char name[128];
    buildName(name, sizeof name, version.toLocal8Bit().constData(), secondsOfDay, attempt);
    return QString::fromLocal8Bit(name);
}

bool install(const QString &dumpFolder, const QString &version, const QString &noticeProgram)
{
    QString folder = dumpFolder;
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    if (!keep(g_dumpFolder, sizeof g_dumpFolder, QFile::encodeName(folder)) ||
        !keep(g_version, sizeof g_version, version.toLocal8Bit()) ||
        !keep(g_noticeProgram, sizeof g_noticeProgram, QFile::encodeName(noticeProgram)) ||
        !keep(g_title, sizeof g_title, QCoreApplication::translate("QObject", "Program crashed").toUtf8()) ||
        !keep(g_apology, sizeof g_apology,
              QCoreApplication::translate("QObject", "I would like to express my sincere apologies for the mistakes.")
                  .toUtf8()) ||
        !keep(g_codeLabel, sizeof g_codeLabel, QCoreApplication::translate("QObject", "errorCode").toUtf8()) ||
        !keep(g_addrLabel, sizeof g_addrLabel, QCoreApplication::translate("QObject", "errorAddr").toUtf8())) {
        return false;
    }

    const time_t now = ::time(nullptr);
    struct tm local;
    if (::localtime_r(&now, &local) != nullptr) {
        g_utcOffset = local.tm_gmtoff;
    }

    // backtrace() loads its unwinder on first use; do that now, not in the
    // handler.
    void *frames[4];
    ::backtrace(frames, 4);

    // The alternate stack lets a stack overflow of this thread be reported.
    static char *altStack = nullptr;
    if (altStack == nullptr) {
        const size_t size = 64 * 1024;
        altStack = new char[size];
        stack_t stack{};
        stack.ss_sp = altStack;
        stack.ss_size = size;
        ::sigaltstack(&stack, nullptr);
    }

    bool ok = true;
    for (int sig : kSignals) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = onCrash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    }
    return ok;
}

} // namespace CrashHandler
