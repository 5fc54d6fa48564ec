#pragma once
// What the fuzz targets share: reading the fuzzer's bytes, the locales the
// conversions run under, and a check that reports a broken rule.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Takes values off the front of the input; past its end, zeros.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return size_ == 0; }
    std::uint8_t byte() {
        if (!size_) return 0;
        --size_;
        return *data_++;
    }
    template <class T>
    T value() {
        T v{};
        auto* out = reinterpret_cast<std::uint8_t*>(&v);
        for (std::size_t i = 0; i < sizeof v; ++i) out[i] = byte();
        return v;
    }
    // A text of up to `max` bytes, its length first.
    std::string text(std::size_t max = 255) {
        std::size_t n = byte();
        if (n > max) n = max;
        std::string s;
        while (n-- && size_) s.push_back(char(byte()));
        return s;
    }
    std::string rest() {
        std::string s(reinterpret_cast<const char*>(data_), size_);
        size_ = 0;
        return s;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// A broken rule: say which and stop, as a crash would, so the fuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

}  // namespace fuzz
