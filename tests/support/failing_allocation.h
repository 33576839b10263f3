#pragma once

// Allocation failure on demand, as on a machine short of memory. Linking
// failing_allocation.cpp into a test executable replaces its global operator
// new and delete (every form) with ones on malloc and free; while a
// FailingAllocations lives, the first `allowed` allocations succeed and every
// later one fails: the throwing forms throw std::bad_alloc, the nothrow forms
// return null. Only the code between construction and destruction is
// affected; test assertions belong outside.

#include <cstddef>
#include <vector>

// What a failing allocation throws from the throwing forms.
enum class AllocationFailure {
    OutOfMemory,  // std::bad_alloc
    // std::length_error, as std::string and std::vector throw for a size past
    // their max_size (in the x86 build a string of about 1 GiB); it passes
    // every bad_alloc guard.
    TooLong,
};

class FailingAllocations {
public:
    explicit FailingAllocations(size_t allowed,
                                AllocationFailure failure = AllocationFailure::OutOfMemory);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Allocations asked for so far, failed ones included.
    size_t Asked() const;
    // True once one has failed.
    bool Failed() const { return Asked() > allowed_; }

private:
    size_t allowed_;
};

// While one lives, every allocation of more than `largest` bytes fails with
// std::length_error (the nothrow forms return null), and every smaller one
// succeeds: how a DataFile larger than a string can hold meets the program,
// with a file of test size.
class AllocationSizeLimit {
public:
    explicit AllocationSizeLimit(size_t largest);
    ~AllocationSizeLimit();
    AllocationSizeLimit(const AllocationSizeLimit&) = delete;
    AllocationSizeLimit& operator=(const AllocationSizeLimit&) = delete;

    // Allocations refused so far.
    size_t Refused() const;
};

// Inside a FailingAllocations or an AllocationSizeLimit: every allocation
// succeeds, uncounted, while this lives (for the set-up a call needs before the part under test).
class AllocationsAllowed {
public:
    AllocationsAllowed();
    ~AllocationsAllowed();
    AllocationsAllowed(const AllocationsAllowed&) = delete;
    AllocationsAllowed& operator=(const AllocationsAllowed&) = delete;

private:
    bool wasArmed_;
    bool wasLimited_;
};

// How many allocations `call` asks for when none fails.
template <typename Call>
size_t CountAllocations(Call call) {
    FailingAllocations counting(static_cast<size_t>(-1));
    call();
    return counting.Asked();
}

// One way a call can run short: that kind of failure from that allocation on.
struct FailingRun {
    AllocationFailure failure;
    size_t allowed;
};

// Every way for a call that asks `allocations` allocations: each kind of
// failure from each of them on.
inline std::vector<FailingRun> EveryFailingRun(size_t allocations) {
    std::vector<FailingRun> runs;
    for (AllocationFailure failure : {AllocationFailure::OutOfMemory, AllocationFailure::TooLong}) {
        for (size_t allowed = 0; allowed < allocations; ++allowed) {
            runs.push_back(FailingRun{failure, allowed});
        }
    }
    return runs;
}
