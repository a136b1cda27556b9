#pragma once

// A SQLite file system for tests that behaves like the default one until it
// is told to fail: a chosen write or sync then returns a disk-full or I/O
// error, as a full disk or a vanished data home would. Installed as the
// default, so the store under test uses it without knowing.

#include <atomic>

namespace sprout::testing {

class FailingVfs {
public:
    enum class Operation { Write, Sync };

    // Registers the shim as SQLite's default file system (once per process)
    // and returns it.
    static FailingVfs& install();

    // From now on the `after`-th call of the operation (0: the next one)
    // and every later one fails, until disarm().
    void failFrom(Operation operation, int after = 0);
    void disarm();
    // How many calls failed since the last failFrom.
    int failures() const { return m_failures; }

    // Called by the shim; true when this call is to fail.
    bool shouldFail(Operation operation);

private:
    FailingVfs() = default;

    std::atomic<bool> m_armed { false };
    std::atomic<int> m_operation { 0 };
    std::atomic<int> m_countdown { 0 };
    std::atomic<int> m_failures { 0 };
};

}
