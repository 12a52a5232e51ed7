/*
 * Every change first records the variable's previous state in a list that the destructor replays,
 * so objects whose lifetimes overlap must end in reverse order of creation.
 */
#pragma once
// Sets or removes environment variables for one scope and restores them after.

#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

namespace TestSupport {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        // Newest first, so a variable changed twice ends at its oldest value: from 1, set to 2 and
        // then 3, it goes back to 2, then 1.
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

    ScopedEnvironment& set(const char* name, const QByteArray& value)
    {
        save(name);
        qputenv(name, value);
        return *this;
    }

    ScopedEnvironment& unset(const char* name)
    {
        save(name);
        qunsetenv(name);
        return *this;
    }

private:
    void save(const char* name)
    {
        // Stays without a value when the variable was not set, so that it is removed again rather
        // than left set but empty.
        std::optional<QByteArray> old;
        if (qEnvironmentVariableIsSet(name))
            old = qgetenv(name);
        FSaved.emplace_back(QByteArray(name), std::move(old));
    }

    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> FSaved;
};

} // namespace TestSupport
