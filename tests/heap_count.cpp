// Preloaded into a program, counts the heap bytes it has in use: those its own executable
// asked for, and those of every caller (the GL driver, X, the C++ runtime too).
//
// Resident memory also moves with what the driver keeps for a while after a resize, with file
// pages read in and with glibc's free lists; bytes in use do not. The counts live in the file
// named by $HEAP_COUNT_FILE, four 64-bit integers any reader can take at any moment: the
// executable's bytes and blocks, then every caller's bytes and blocks. Bytes are what
// malloc_usable_size gives, so a block is counted the same at its allocation and at its free.
//
// A block is the executable's when the return address of malloc, calloc, realloc, an aligned
// allocation or operator new lies in the executable's code: its own code, and the library
// templates (std::vector, std::make_unique) instantiated in it. Code of shared libraries, the
// non-inline members of std::string in libstdc++ among them, counts as another caller.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C"
{
    // glibc's allocator under its own names: no dlsym, which would allocate.
    void* __libc_malloc(size_t size);
    void* __libc_calloc(size_t count, size_t size);
    void* __libc_realloc(void* block, size_t size);
    void* __libc_memalign(size_t alignment, size_t size);
    void __libc_free(void* block);
}

namespace
{
struct Counts
{
    std::atomic<int64_t> ownBytes, ownBlocks, allBytes, allBlocks;
};
static_assert(std::atomic<int64_t>::is_always_lock_free, "counts readable from outside");

Counts early;            // until the file is mapped
Counts* counts = &early; // then the file's
uintptr_t codeBegin = 0, codeEnd = 0;

// The executable's blocks, by address: open addressing, deleted by shifting back, so a long
// run's churn leaves no tombstones. Far more slots than any run of the lab holds blocks.
constexpr size_t slotBits = 22;
constexpr size_t slotCount = size_t(1) << slotBits;
uintptr_t* slots = nullptr;
std::atomic_flag slotsLock = ATOMIC_FLAG_INIT;

struct Locked
{
    Locked()
    {
        while (slotsLock.test_and_set(std::memory_order_acquire))
        {
        }
    }
    ~Locked() { slotsLock.clear(std::memory_order_release); }
};

size_t home(uintptr_t p) { return (p >> 4) * 0x9E3779B97F4A7C15ull >> (64 - slotBits); }

void remember(uintptr_t p)
{
    Locked hold;
    size_t i = home(p);
    while (slots[i] != 0)
    {
        i = (i + 1) & (slotCount - 1);
    }
    slots[i] = p;
}

// True when p was the executable's, and forgets it.
bool forget(uintptr_t p)
{
    Locked hold;
    size_t i = home(p);
    while (slots[i] != p)
    {
        if (slots[i] == 0)
        {
            return false;
        }
        i = (i + 1) & (slotCount - 1);
    }
    // Shift back each later entry of the run that may now sit in the hole.
    for (size_t j = (i + 1) & (slotCount - 1); slots[j] != 0; j = (j + 1) & (slotCount - 1))
    {
        size_t h = home(slots[j]);
        bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
        if (!between)
        {
            slots[i] = slots[j];
            i = j;
        }
    }
    slots[i] = 0;
    return true;
}

bool ownCaller(const void* caller)
{
    auto a = reinterpret_cast<uintptr_t>(caller);
    return slots != nullptr && codeBegin <= a && a < codeEnd;
}

void* counted(void* block, const void* caller)
{
    if (block == nullptr)
    {
        return nullptr;
    }
    auto bytes = int64_t(malloc_usable_size(block));
    counts->allBytes += bytes;
    counts->allBlocks += 1;
    if (ownCaller(caller))
    {
        remember(reinterpret_cast<uintptr_t>(block));
        counts->ownBytes += bytes;
        counts->ownBlocks += 1;
    }
    return block;
}

void uncount(void* block)
{
    auto bytes = int64_t(malloc_usable_size(block));
    counts->allBytes -= bytes;
    counts->allBlocks -= 1;
    if (slots != nullptr && forget(reinterpret_cast<uintptr_t>(block)))
    {
        counts->ownBytes -= bytes;
        counts->ownBlocks -= 1;
    }
}

void release(void* block)
{
    if (block != nullptr)
    {
        uncount(block);
        __libc_free(block);
    }
}

void* resized(void* block, size_t size, const void* caller)
{
    if (block == nullptr)
    {
        return counted(__libc_malloc(size), caller);
    }
    if (size == 0)
    {
        release(block);
        return nullptr;
    }
    bool own = slots != nullptr && forget(reinterpret_cast<uintptr_t>(block));
    auto before = int64_t(malloc_usable_size(block));
    void* moved = __libc_realloc(block, size);
    if (moved == nullptr)
    {
        // The old block stays, and stays whose it was.
        if (own)
        {
            remember(reinterpret_cast<uintptr_t>(block));
        }
        return nullptr;
    }
    counts->allBytes -= before;
    counts->allBlocks -= 1;
    if (own)
    {
        counts->ownBytes -= before;
        counts->ownBlocks -= 1;
    }
    return counted(moved, caller);
}

void* aligned(size_t alignment, size_t size, const void* caller)
{
    return counted(__libc_memalign(alignment, size), caller);
}

void* newed(size_t size, const void* caller)
{
    void* block = counted(__libc_malloc(size == 0 ? 1 : size), caller);
    if (block == nullptr)
    {
        throw std::bad_alloc();
    }
    return block;
}

void* newedAligned(size_t size, std::align_val_t alignment, const void* caller)
{
    void* block = aligned(size_t(alignment), size == 0 ? 1 : size, caller);
    if (block == nullptr)
    {
        throw std::bad_alloc();
    }
    return block;
}

int findCode(dl_phdr_info* info, size_t, void*)
{
    // The first object listed is the executable.
    for (int i = 0; i < info->dlpi_phnum; i++)
    {
        const ElfW(Phdr)& h = info->dlpi_phdr[i];
        if (h.p_type == PT_LOAD && (h.p_flags & PF_X) != 0)
        {
            codeBegin = info->dlpi_addr + h.p_vaddr;
            codeEnd = codeBegin + h.p_memsz;
        }
    }
    return 1;
}

// A forked child counts apart: its blocks are not the parent's.
void forked() { counts = &early; }

// Before the executable's own constructors run: dependencies and preloads start first.
__attribute__((constructor)) void start()
{
    dl_iterate_phdr(findCode, nullptr);
    void* table = mmap(nullptr, slotCount * sizeof(uintptr_t), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (table == MAP_FAILED)
    {
        return;
    }
    if (const char* path = getenv("HEAP_COUNT_FILE"))
    {
        pthread_atfork(nullptr, nullptr, forked);
        int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0 && ftruncate(fd, sizeof(Counts)) == 0)
        {
            void* shared = mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (shared != MAP_FAILED)
            {
                // No thread yet: what came before (the runtime's blocks) moves over whole.
                auto* file = static_cast<Counts*>(shared);
                file->ownBytes = 0;
                file->ownBlocks = 0;
                file->allBytes = early.allBytes.load();
                file->allBlocks = early.allBlocks.load();
                counts = file;
            }
        }
        if (fd >= 0)
        {
            close(fd);
        }
        // A program this one starts must not truncate the file and count into it.
        unsetenv("HEAP_COUNT_FILE");
    }
    slots = static_cast<uintptr_t*>(table);
}
} // namespace

extern "C"
{
    void* malloc(size_t size) noexcept
    {
        return counted(__libc_malloc(size), __builtin_return_address(0));
    }

    void* calloc(size_t count, size_t size) noexcept
    {
        return counted(__libc_calloc(count, size), __builtin_return_address(0));
    }

    void* realloc(void* block, size_t size) noexcept
    {
        return resized(block, size, __builtin_return_address(0));
    }

    void free(void* block) noexcept { release(block); }

    void* memalign(size_t alignment, size_t size) noexcept
    {
        return aligned(alignment, size, __builtin_return_address(0));
    }

    void* aligned_alloc(size_t alignment, size_t size) noexcept
    {
        return aligned(alignment, size, __builtin_return_address(0));
    }

    int posix_memalign(void** out, size_t alignment, size_t size) noexcept
    {
        if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        {
            return EINVAL;
        }
        void* block = aligned(alignment, size, __builtin_return_address(0));
        if (block == nullptr)
        {
            return ENOMEM;
        }
        *out = block;
        return 0;
    }

    void* valloc(size_t size) noexcept
    {
        return aligned(size_t(sysconf(_SC_PAGESIZE)), size, __builtin_return_address(0));
    }

    void* pvalloc(size_t size) noexcept
    {
        auto page = size_t(sysconf(_SC_PAGESIZE));
        return aligned(page, (size + page - 1) / page * page, __builtin_return_address(0));
    }
}

void* operator new(size_t size) { return newed(size, __builtin_return_address(0)); }
void* operator new[](size_t size) { return newed(size, __builtin_return_address(0)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return counted(__libc_malloc(size == 0 ? 1 : size), __builtin_return_address(0));
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return counted(__libc_malloc(size == 0 ? 1 : size), __builtin_return_address(0));
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return newedAligned(size, alignment, __builtin_return_address(0));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return newedAligned(size, alignment, __builtin_return_address(0));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return aligned(size_t(alignment), size == 0 ? 1 : size, __builtin_return_address(0));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return aligned(size_t(alignment), size == 0 ? 1 : size, __builtin_return_address(0));
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(block);
}
