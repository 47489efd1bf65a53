// The facade's construction and destruction, SetCallback and IsModerator, and
// the exported factory.
#include "TavroSdk.h"

#include <glog/logging.h>

#include "CTavroHttpCallback.h"
#include "CTavroRtcCallback.h"
#include "TavroObserver.h"

namespace {

// glog accepts one initialisation per process. The first facade initialises
// it (unless the host already did); it is shut down when the last facade is
// gone, after that facade's last log line, and never initialised again.
std::mutex g_logMutex;
int g_facades = 0;
bool g_logStarted = false;  // glog was initialised by a facade
bool g_logFinished = false; // ... and shut down again

void AcquireLogging()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    ++g_facades;
    if (g_logStarted || g_logFinished || google::IsGoogleLoggingInitialized()) {
        return;
    }
    google::InitGoogleLogging("");
    google::SetLogDestination(google::GLOG_INFO, "");
    FLAGS_logtostderr = false;
    g_logStarted = true;
}

void ReleaseLogging()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (--g_facades == 0 && g_logStarted) {
        google::ShutdownGoogleLogging();
        g_logStarted = false;
        g_logFinished = true;
    }
}

} // namespace

TavroSdk::TavroSdk(SessionIntervals intervals) : m_intervals(intervals)
{
    AcquireLogging();
    m_httpSdk = TavroHttpSdkInterface::CreateNew();
    m_rtcSdk = TavroRtcSdkInterface::CreateNew();
    m_httpCallback = new CTavroHttpCallback(this);
    m_httpSdk->setCallback(m_httpCallback);
    m_rtcCallback = new CTavroRtcCallback(this);
    m_rtcSdk->SetCallback(m_rtcCallback);
    LOG(INFO) << "TavroSdk created";
}

TavroSdk::~TavroSdk()
{
    LeaveConference();
    Logout();
    StopStatThread();
    // The workers use the clients: every one has ended before they go.
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        workers.swap(m_workers);
    }
    for (Worker &worker : workers) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
    // The clients go before the callback objects they call, so that no event
    // still in flight on the signalling I/O thread reaches a deleted object.
    delete m_httpSdk;
    m_httpSdk = nullptr;
    delete m_rtcSdk;
    m_rtcSdk = nullptr;
    delete m_httpCallback;
    m_httpCallback = nullptr;
    delete m_rtcCallback;
    m_rtcCallback = nullptr;
    LOG(INFO) << "TavroSdk destroyed";
    ReleaseLogging();
}

void TavroSdk::SetCallback(TavroCallback *callback)
{
    m_callback.store(callback);
}

bool TavroSdk::IsModerator()
{
    return m_httpCallback->Session().isModerator.load();
}

TavroInterface *getTavroInterface()
{
    return new TavroSdk();
}
