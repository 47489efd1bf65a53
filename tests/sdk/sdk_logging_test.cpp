// glog is initialised by the first facade of the process, never twice, and
// shut down after the last facade's last line.
#include "TavroSdk.h"
#include "sdk_test_support.h"

namespace {

using namespace sdk_test;

TEST(FacadeLogging, InitialisedOnceAndShutDownAfterTheLastFacade)
{
    ASSERT_FALSE(google::IsGoogleLoggingInitialized());
    auto first = std::make_unique<TavroSdk>();
    EXPECT_TRUE(google::IsGoogleLoggingInitialized());
    EXPECT_FALSE(FLAGS_logtostderr);
    auto second = std::make_unique<TavroSdk>(); // glog would abort on a second initialisation
    first.reset();
    EXPECT_TRUE(google::IsGoogleLoggingInitialized()); // the second facade still logs
    {
        LogCapture log;
        second.reset();
        // The destructor's own lines were still written.
        EXPECT_EQ(log.count("====Logout===="), 1);
        EXPECT_EQ(log.count("TavroSdk destroyed"), 1);
    }
    EXPECT_FALSE(google::IsGoogleLoggingInitialized());
    // A later facade works without initialising glog again.
    auto third = std::make_unique<TavroSdk>();
    EXPECT_FALSE(google::IsGoogleLoggingInitialized());
    EXPECT_FALSE(third->IsModerator());
    third.reset();
}

TEST(FacadeLogging, LeavesAHostsInitialisationAlone)
{
    google::InitGoogleLogging("host");
    {
        TavroSdk facade;
        EXPECT_TRUE(google::IsGoogleLoggingInitialized());
    }
    EXPECT_TRUE(google::IsGoogleLoggingInitialized());
    google::ShutdownGoogleLogging();
}

} // namespace
