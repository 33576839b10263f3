#include "support/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

// Single-threaded tests: plain counters are enough.
bool gArmed = false;
size_t gAllowed = 0;
size_t gAsked = 0;

// Null when the allocation is to fail.
void* Allocate(std::size_t size) {
    if (gArmed && gAsked++ >= gAllowed) {
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    void* memory = Allocate(size);
    if (!memory) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

FailingAllocations::FailingAllocations(size_t allowed) : allowed_(allowed) {
    gAllowed = allowed;
    gAsked = 0;
    gArmed = true;
}

FailingAllocations::~FailingAllocations() {
    gArmed = false;
}

size_t FailingAllocations::Asked() const {
    return gAsked;
}

AllocationsAllowed::AllocationsAllowed() : wasArmed_(gArmed) {
    gArmed = false;
}

AllocationsAllowed::~AllocationsAllowed() {
    gArmed = wasArmed_;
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
