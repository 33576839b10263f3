/*
 * Replaces global new and delete with malloc and free behind two file-level switches.
 * FailingAllocations arms a countdown that fails every allocation after the first allowed ones,
 * and AllocationSizeLimit refuses sizes above a bound. AllocationsAllowed turns both off for its
 * lifetime and restores them afterwards. Throwing forms go through AllocateOrThrow, which picks
 * the exception, while nothrow forms return Allocate's null.
 */
#include "support/failing_allocation.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

// Single-threaded tests: plain counters are enough.
bool gArmed = false;
size_t gAllowed = 0;
size_t gAsked = 0;
AllocationFailure gFailure = AllocationFailure::OutOfMemory;
bool gLimited = false;
size_t gLargest = 0;
size_t gRefused = 0;

// Null when the allocation is to fail.
void* Allocate(std::size_t size) {
    // gAsked advances on every armed call, failures included; with allowed 2, calls 0 and 1 pass
    // and call 2 and all later ones fail.
    if (gArmed && gAsked++ >= gAllowed) {
        return nullptr;
    }
    if (gLimited && size > gLargest) {
        ++gRefused;
        return nullptr;
    }
    // malloc of zero may return null, which would read as failure; one byte keeps new(0) a
    // non-null pointer.
    return std::malloc(size == 0 ? 1 : size);
}

// The exception's message is a string of its own, allocated here: without
// failures, or making it would throw again.
[[noreturn]] void ThrowLengthError(const char* what) {
    const bool armed = gArmed;
    const bool limited = gLimited;
    gArmed = false;
    gLimited = false;
    std::length_error error(what);
    gArmed = armed;
    gLimited = limited;
    throw error;
}

void* AllocateOrThrow(std::size_t size) {
    void* memory = Allocate(size);
    if (!memory) {
        // An oversized request throws length_error whichever switch refused it, a countdown
        // failure included.
        if (gLimited && size > gLargest) {
            ThrowLengthError("allocation past the size limit");
        }
        if (gFailure == AllocationFailure::TooLong) {
            ThrowLengthError("failing allocation");
        }
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

FailingAllocations::FailingAllocations(size_t allowed, AllocationFailure failure)
    : allowed_(allowed) {
    // Resets the count, so Asked and Failed read from this object's construction on.
    gAllowed = allowed;
    gAsked = 0;
    gFailure = failure;
    gArmed = true;
}

FailingAllocations::~FailingAllocations() {
    gArmed = false;
}

size_t FailingAllocations::Asked() const {
    return gAsked;
}

AllocationSizeLimit::AllocationSizeLimit(size_t largest) {
    gLargest = largest;
    gRefused = 0;
    gLimited = true;
}

AllocationSizeLimit::~AllocationSizeLimit() {
    gLimited = false;
}

size_t AllocationSizeLimit::Refused() const {
    return gRefused;
}

AllocationsAllowed::AllocationsAllowed() : wasArmed_(gArmed), wasLimited_(gLimited) {
    gArmed = false;
    gLimited = false;
}

AllocationsAllowed::~AllocationsAllowed() {
    // Restores the earlier state rather than switching off, so a nested AllocationsAllowed leaves
    // an armed FailingAllocations armed.
    gArmed = wasArmed_;
    gLimited = wasLimited_;
}

void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
