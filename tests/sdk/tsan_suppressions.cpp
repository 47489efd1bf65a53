// Test-only ThreadSanitizer suppressions (the same as the signalling
// library's tests).
// - glibc guards tzset() with an internal lock that ThreadSanitizer cannot
//   see; glog calls it for every log line, so concurrent lines look racy.
// - websocketpp 0.8.2 reads and writes its connection's state field in its
//   I/O handlers without the lock that its send() and close() take when they
//   are called from other threads. Only accesses whose innermost frame is
//   websocketpp's own connection code are suppressed, so races in this
//   library's code (also when websocketpp calls into it) are still reported.
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_suppressions()
{
    return "race:tzset_internal\n"
           "race:google::LogMessageTime::CalcGmtOffset\n"
           "race_top:websocketpp::connection<*>::handle_read_frame\n"
           "race_top:websocketpp::connection<*>::terminate\n"
           "race_top:websocketpp::connection<*>::send_close_frame\n"
           "race_top:websocketpp::connection<*>::send\n"
           "race_top:websocketpp::connection<*>::close\n"
           "race_top:websocketpp::connection<*>::handle_write_frame\n";
}
