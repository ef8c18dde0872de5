// PNG files through libpng's simplified API, written beside the target and renamed over it.
#include "image/png.h"

#include <png.h>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The temporary file being written, for the handler of a signal that ends the process to
// remove: a fixed buffer and a flag, all that a signal handler may safely touch.
char temporaryName[PATH_MAX];
volatile sig_atomic_t temporaryExists = 0;

extern "C" void removeTemporaryAndEnd(int signal)
{
    if (temporaryExists)
    {
        unlink(temporaryName);
    }
    // SA_RESETHAND has put the default action back: raised again, the signal ends the process
    // as it would have without this handler.
    raise(signal);
}

// While a temporary file exists, the signals that end a process by default remove it first.
// A signal the program ignores or handles itself is left as it is.
class TemporaryFile
{
  public:
    TemporaryFile()
    {
        struct sigaction remove;
        std::memset(&remove, 0, sizeof remove);
        remove.sa_handler = removeTemporaryAndEnd;
        remove.sa_flags = SA_RESETHAND;
        sigemptyset(&remove.sa_mask);
        for (int k = 0; k < signalCount; k++)
        {
            installed_[k] = sigaction(signals_[k], nullptr, &previous_[k]) == 0 &&
                            previous_[k].sa_handler == SIG_DFL &&
                            sigaction(signals_[k], &remove, nullptr) == 0;
        }
    }

    ~TemporaryFile()
    {
        forget();
        for (int k = 0; k < signalCount; k++)
        {
            if (installed_[k])
            {
                sigaction(signals_[k], &previous_[k], nullptr);
            }
        }
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates a new file from the pattern (ending in XXXXXX) as mkstemp does; its name is
    // known to the handler from its creation until forget().
    int create(const std::string& pattern)
    {
        if (pattern.size() >= sizeof temporaryName)
        {
            errno = ENAMETOOLONG;
            return -1;
        }
        std::memcpy(temporaryName, pattern.c_str(), pattern.size() + 1);
        // The name is marked only once the file is ours: one mkstemp found taken belongs to
        // someone else. The signals wait meanwhile, on this thread; one taken by another
        // thread in that moment leaves the file behind, which is the lesser harm.
        sigset_t ending, before;
        sigemptyset(&ending);
        for (const int s : signals_)
        {
            sigaddset(&ending, s);
        }
        pthread_sigmask(SIG_BLOCK, &ending, &before);
        const int fd = mkstemp(temporaryName);
        const int error = errno;
        temporaryExists = fd >= 0;
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        errno = error;
        return fd;
    }

    const char* name() const { return temporaryName; }

    // After the file was renamed or removed: the handler no longer removes the name.
    void forget() { temporaryExists = 0; }

  private:
    static constexpr int signalCount = 3;
    const int signals_[signalCount] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction previous_[signalCount];
    bool installed_[signalCount] = {};
};

bool fail(std::string* reason, const std::string& why)
{
    if (reason)
    {
        *reason = why;
    }
    return false;
}

std::string errnoText(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

// The folder a path's file lies in, as a prefix to put a file name after ("" for the working
// folder).
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where the PNG goes: the path itself, or the file a symbolic link names. Refuses what is not
// a regular file, without opening it: opening a FIFO blocks, and a write to a device changes
// it.
bool resolveTarget(const std::string& path, std::string& target, bool& exists, mode_t& mode,
                   std::string* reason)
{
    if (path.empty())
    {
        return fail(reason, "no file name");
    }
    target = path;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
    {
        if (errno != ENOENT)
        {
            return fail(reason, errnoText("cannot look at the target", errno));
        }
        exists = false;
        return true;
    }
    if (S_ISLNK(st.st_mode))
    {
        char* real = realpath(path.c_str(), nullptr);
        if (!real)
        {
            // A dangling link: its file would be made where the link points, so refuse it.
            return fail(reason, errnoText("cannot follow the symbolic link", errno));
        }
        target = real;
        std::free(real);
        if (stat(target.c_str(), &st) != 0)
        {
            return fail(reason, errnoText("cannot look at the target", errno));
        }
    }
    if (S_ISDIR(st.st_mode))
    {
        return fail(reason, "the target is a directory");
    }
    if (!S_ISREG(st.st_mode))
    {
        return fail(reason, "the target is not a regular file (a device, a FIFO or a socket)");
    }
    exists = true;
    mode = st.st_mode & 07777;
    return true;
}

bool writeRows(const std::string& path, int width, int height,
               const std::vector<unsigned char>& pixels, bool bottomUp, bool grey,
               std::string* reason)
{
    const std::size_t channels = grey ? 1u : 3u;
    if (width <= 0 || height <= 0 ||
        pixels.size() != std::size_t(width) * std::size_t(height) * channels)
    {
        return fail(reason, "the pixels do not match the picture's size");
    }

    std::string target;
    bool exists = false;
    mode_t mode = 0;
    if (!resolveTarget(path, target, exists, mode, reason))
    {
        return false;
    }
    if (!exists)
    {
        // What a plain create would give: the process's umask applied to 0666.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    // In the target's own folder, so the rename stays on one file system and is atomic.
    const std::size_t slash = target.find_last_of('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    TemporaryFile pending;
    const int fd = pending.create(folderOf(target) + "." + base + ".XXXXXX");
    if (fd < 0)
    {
        return fail(reason, errnoText("cannot create a file in the target's folder", errno));
    }
    const std::string temporary = pending.name();
    std::FILE* file = fdopen(fd, "wb");
    if (!file)
    {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        return fail(reason, errnoText("the write failed", error));
    }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;

    // A negative row stride tells libpng the buffer holds its rows bottom-up.
    const png_int_32 stride = png_int_32(PNG_IMAGE_ROW_STRIDE(image));
    errno = 0;
    const bool encoded = png_image_write_to_stdio(&image, file, 0, pixels.data(),
                                                  bottomUp ? -stride : stride, nullptr) != 0;
    const std::string pngMessage = image.message;
    png_image_free(&image);

    // Every byte must have reached the file before it may take the target's place.
    bool flushed = encoded && std::fflush(file) == 0 && !std::ferror(file);
    int error = errno;
    flushed = flushed && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (flushed)
    {
        error = 0;
    }
    else if (error == 0)
    {
        error = errno;
    }
    const bool closed = std::fclose(file) == 0;
    if (!closed && error == 0)
    {
        error = errno;
    }
    if (!encoded || !flushed || !closed)
    {
        unlink(temporary.c_str());
        if (error != 0)
        {
            return fail(reason, errnoText("the write failed", error));
        }
        return fail(reason,
                    "the PNG could not be encoded" + (pngMessage.empty() ? "" : ": " + pngMessage));
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        error = errno;
        unlink(temporary.c_str());
        return fail(reason, errnoText("cannot put the file in place", error));
    }
    return true;
}
} // namespace

bool writePngRgb(const std::string& path, int width, int height,
                 const std::vector<unsigned char>& rgbBottomUp, std::string* reason)
{
    return writeRows(path, width, height, rgbBottomUp, true, false, reason);
}

bool writePngRgbTopDown(const std::string& path, int width, int height,
                        const std::vector<unsigned char>& rgbTopDown, std::string* reason)
{
    return writeRows(path, width, height, rgbTopDown, false, false, reason);
}

bool writePngGrey(const std::string& path, int width, int height,
                  const std::vector<unsigned char>& greyBottomUp, std::string* reason)
{
    return writeRows(path, width, height, greyBottomUp, true, true, reason);
}
