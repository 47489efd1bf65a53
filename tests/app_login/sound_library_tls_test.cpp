// The device check's sound path and AddressSanitizer's leak check. The ALSA
// library, which Qt's audio plugin loads at run time, keeps an 8-byte
// thread-local (its thread's error handler); the first ALSA call that touches
// it makes glibc allocate the block with malloc. GCC 12's sanitizer runtime,
// watching __tls_get_addr, guesses the block's range: one that starts 16
// bytes into a page is taken to follow a glibc 2.19 header, but that header
// is AddressSanitizer's own chunk header, so the range becomes nonsense and
// the leak check's tracer faults at exit ("Tracer caught signal 11"). Where
// the block lands depends on everything the process allocated before, so a
// machine either meets it in every run or never. This test puts the block
// there on purpose and touches it on the main thread: the process ends
// cleanly only when the sanitizer runs do not take ranges from that guess
// (scripts/test). Outside AddressSanitizer it has nothing to check.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdlib>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define TAVRO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRO_ADDRESS_SANITIZER 1
#endif
#endif

constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kHeader = 16; // the size of the glibc 2.19 header the runtime looks for
constexpr int kMostChunks = 4096;
void *g_kept[kMostChunks]; // the chunks taken to place the block; reachable to the end

TEST(SoundLibraryTls, ABlockSixteenBytesIntoAPageEndsTheProcessCleanly)
{
#ifndef TAVRO_ADDRESS_SANITIZER
    GTEST_SKIP() << "not an AddressSanitizer build";
#else
    void *alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (alsa == nullptr) {
        GTEST_SKIP() << "no ALSA library: " << dlerror();
    }
    using SetLocal = void *(*)(void *);
    auto setLocal = reinterpret_cast<SetLocal>(dlsym(alsa, "snd_lib_error_set_local"));
    ASSERT_NE(setLocal, nullptr);

    // Small chunks come one after another (32 bytes apart for 8 bytes):
    // take them until the next one starts 16 bytes into a page.
    for (int i = 0; i < kMostChunks; ++i) {
        g_kept[i] = std::malloc(8);
        if ((reinterpret_cast<uintptr_t>(g_kept[i]) + 32) % kPage == kHeader) {
            break;
        }
    }
    setLocal(nullptr); // the first touch: glibc allocates the block

    void *block = nullptr;
    ASSERT_EQ(dlinfo(alsa, RTLD_DI_TLS_DATA, &block), 0) << dlerror();
    ASSERT_NE(block, nullptr);
    if (reinterpret_cast<uintptr_t>(block) % kPage != kHeader) {
        GTEST_SKIP() << "the block did not land 16 bytes into a page (" << block << ")";
    }
    // The library stays loaded, as Qt's plugin keeps it; the leak check at
    // exit scans this thread's dynamic TLS.
#endif
}

} // namespace
