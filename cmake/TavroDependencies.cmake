# Every outside dependency is a Debian package (see scripts/setup).
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(jsoncpp CONFIG REQUIRED)
find_package(tinyxml2 CONFIG REQUIRED)
find_package(glog CONFIG REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS system thread random date_time)
find_package(websocketpp CONFIG REQUIRED)
if(TAVRO_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(TAVRO_BUILD_BENCH AND NOT TAVRO_FUZZ)
  find_package(benchmark CONFIG REQUIRED)
endif()

# JsonCpp's config names the shared target jsoncpp_lib.
if(TARGET jsoncpp_lib AND NOT TARGET JsonCpp::JsonCpp)
  add_library(JsonCpp::JsonCpp ALIAS jsoncpp_lib)
endif()

# websocketpp is header-only; its client role needs Boost.Asio and OpenSSL.
add_library(tavro_websocketpp INTERFACE)
target_link_libraries(tavro_websocketpp INTERFACE
  websocketpp::websocketpp Boost::system Boost::thread Boost::random Boost::date_time
  OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
