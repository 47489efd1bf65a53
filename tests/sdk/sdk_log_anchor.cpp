// Keeps one facade alive for the whole test program, so that glog stays
// initialised while the tests make and destroy their own facades (glog is
// shut down with the last facade and not initialised again).
#include <gtest/gtest.h>

#include "TavroSdk.h"

namespace {

class LogAnchor : public ::testing::Environment {
public:
    void SetUp() override { m_anchor = new TavroSdk(); }
    void TearDown() override
    {
        delete m_anchor;
        m_anchor = nullptr;
    }

private:
    TavroSdk *m_anchor = nullptr;
};

const ::testing::Environment *const g_anchor = ::testing::AddGlobalTestEnvironment(new LogAnchor);

} // namespace
