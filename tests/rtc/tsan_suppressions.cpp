// Test-only ThreadSanitizer suppressions, for runs that do not go through
// scripts/test (which passes tests/sanitizers/tsan.supp as well).
//
// glibc guards tzset() with an internal lock that ThreadSanitizer cannot see;
// glog calls it for every log line, so concurrent lines look racy.
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_suppressions()
{
    return "race:tzset_internal\n"
           "race:google::LogMessageTime::CalcGmtOffset\n";
}
