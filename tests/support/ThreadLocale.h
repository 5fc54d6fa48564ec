#pragma once
// Switches the calling thread to a named C library locale for one scope and
// restores the previous one, so a test can run under German or US settings
// without touching the process-wide locale.
#include <locale.h>

#include <string>

class ThreadLocale {
public:
    explicit ThreadLocale(const std::string& name)
        : name_(name), locale_(newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0))) {
        if (locale_ != static_cast<locale_t>(0)) previous_ = uselocale(locale_);
    }
    ~ThreadLocale() {
        if (locale_ == static_cast<locale_t>(0)) return;
        uselocale(previous_);
        freelocale(locale_);
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

    // False when the locale is not installed (scripts/install-deps.sh makes them).
    bool Active() const { return locale_ != static_cast<locale_t>(0); }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(0);
};

// Use at the start of a test: fails it, naming the locale, when it is missing.
#define ASSERT_LOCALE(guard) ASSERT_TRUE((guard).Active()) << "locale " << (guard).Name() << " is not installed"
