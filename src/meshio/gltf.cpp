// glTF through assimp in a forked child: limits on memory and time, sidecars confined to the
// mesh's folder, the polygons handed back through a pipe and checked again on arrival.
#include "meshio/gltf.h"
#include "meshio/gltf_check.h"
#include "meshio/names.h"

#include <assimp/BaseImporter.h>
#include <assimp/DefaultLogger.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/scene.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve terabytes of address space up front; the resident-memory watch in
// the parent is then the only memory limit.
constexpr bool limitAddressSpace = false;
#else
// Lets runChild cap the child's address space at limits.importerBytes, so an allocation past it
// fails inside the child, which can then answer "out of memory" itself instead of being killed by
// the parent.
constexpr bool limitAddressSpace = true;
#endif

namespace
{
// Keeps the trailing slash, so the result can be put straight before a relative name: "a/b.gltf"
// gives "a/", and a bare "b.gltf" gives an empty string.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Compares whole path components, so "a/../b" is caught while "..a/b" is not. After the last
// component start becomes size + 1, which ends the loop.
bool hasDotDot(const std::string& relative)
{
    std::size_t start = 0;
    while (start <= relative.size())
    {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
        {
            end = relative.size();
        }
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2)
        {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Opens the mesh from its bytes already read, and its sidecars only from its own folder and
// below, by relative path, regular files within the size limit; the first refusal is kept.
class FolderIo : public Assimp::IOSystem
{
  public:
    // Keeps a reference to mainBytes, not a copy, so the caller's string must outlive this object
    // and the streams opened on it.
    FolderIo(const std::string& mainPath, const std::string& mainBytes, long long maxBytes)
        : mainPath_(mainPath), mainBytes_(mainBytes), folder_(folderOf(mainPath)),
          maxBytes_(maxBytes)
    {
        char* real = realpath(folder_.empty() ? "." : folder_.c_str(), nullptr);
        if (real)
        {
            // The added slash makes the later prefix test stop at a folder boundary: "/m/set/"
            // does not match "/m/set2/a.bin". If realpath fails, realFolder_ stays empty and
            // inFolder turns down every sidecar.
            realFolder_ = std::string(real) + "/";
            std::free(real);
        }
    }

    bool Exists(const char* file) const override
    {
        struct stat info;
        // The mesh itself is answered for without touching the disk, as its bytes are already in
        // memory. Anything else must pass the same folder test as in Open.
        return file == mainPath_ ||
               (inFolder(file) && stat(file, &info) == 0 && S_ISREG(info.st_mode));
    }

    char getOsSeparator() const override { return '/'; }

    Assimp::IOStream* Open(const char* file, const char* mode) override
    {
        if (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'))
        {
            return refuse(file, "opened for writing");
        }
        if (file == mainPath_)
        {
            // This stream only borrows mainBytes_; without the ownership argument given for
            // sidecars below, closing it leaves the bytes alone.
            return new Assimp::MemoryIOStream(
                reinterpret_cast<const std::uint8_t*>(mainBytes_.data()), mainBytes_.size());
        }
        if (!inFolder(file))
        {
            return refuse(file, "outside the mesh's folder (sidecars are read only from it "
                                "and below, by relative path)");
        }
        // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, and O_NOCTTY
        // keeps a terminal from becoming the controlling one. Neither changes how a regular file
        // is read.
        const int fd = open(file, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
        {
            return refuse(file, std::strerror(errno));
        }
        struct stat info;
        std::uint8_t* data = nullptr;
        std::size_t got = 0;
        const char* why = nullptr;
        // Asks about the open descriptor rather than the path, so the type and size tested belong
        // to the very file that is read below.
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        {
            why = "not a regular file";
        }
        else if (info.st_size > maxBytes_)
        {
            why = "over the file size limit (--max-file-size)";
        }
        else
        {
            data = new std::uint8_t[std::size_t(info.st_size) + 1];
            // A read may return fewer bytes than asked for, hence the loop. If the file ends
            // early, got stays below st_size and the stream is given just the bytes that arrived.
            while (got < std::size_t(info.st_size))
            {
                const ssize_t n = read(fd, data + got, std::size_t(info.st_size) - got);
                if (n < 0 && errno == EINTR)
                {
                    continue;
                }
                if (n <= 0)
                {
                    break;
                }
                got += std::size_t(n);
            }
        }
        close(fd);
        if (why)
        {
            return refuse(file, why);
        }
        // Reached only by sidecars that opened and passed the checks; the main mesh returned
        // earlier and is not in this list.
        opened_.push_back({info.st_dev, info.st_ino});
        // The true hands the buffer to the stream, which frees it when Close deletes the stream.
        return new Assimp::MemoryIOStream(data, got, true);
    }

    void Close(Assimp::IOStream* stream) override { delete stream; }

    // Empty as long as nothing was refused, which is how importInChild tells a refused sidecar
    // from other failures.
    const std::string& refusal() const { return refusal_; }

    // The sidecars opened, by device and inode.
    const std::vector<FileId>& opened() const { return opened_; }

  private:
    // Lexically below the folder, then really there once links are followed.
    bool inFolder(const std::string& file) const
    {
        // For a mesh named without a folder, folder_ is empty and this test passes for any name;
        // an absolute path is then caught below by its leading slash.
        if (file.compare(0, folder_.size(), folder_) != 0)
        {
            return false;
        }
        const std::string relative = file.substr(folder_.size());
        if (relative.empty() || relative[0] == '/' || hasDotDot(relative) || realFolder_.empty())
        {
            return false;
        }
        char* real = realpath(file.c_str(), nullptr);
        if (!real)
        {
            // Missing: Open says so.
            return true;
        }
        // Compares resolved paths, so a link inside the folder that points outside it is turned
        // down although its name looks right.
        const bool below = std::string(real).compare(0, realFolder_.size(), realFolder_) == 0;
        std::free(real);
        return below;
    }

    // Returns null so that Open can record the reason and report failure to the importer in one
    // statement.
    Assimp::IOStream* refuse(const std::string& file, const std::string& why)
    {
        if (refusal_.empty())
        {
            refusal_ = "sidecar " + printableName(file) + " refused: " + why;
        }
        return nullptr;
    }

    std::string mainPath_;
    const std::string& mainBytes_;
    std::string folder_;
    std::string realFolder_;
    long long maxBytes_;
    std::string refusal_;
    std::vector<FileId> opened_;
};

// Keeps the importer's warnings that mean it dropped part of the file.
class DroppedData : public Assimp::LogStream
{
  public:
    // Writes into the caller's string by reference, so that string must live as long as messages
    // can still arrive.
    explicit DroppedData(std::string& out) : out_(out) {}
    void write(const char* message) override
    {
        std::string m = message;
        // Matches on the wording of the importer's messages, and only while nothing is kept yet,
        // so the first such message is the one reported.
        if (out_.empty() &&
            (m.find("out-of-range") != std::string::npos || m.find("dropped") != std::string::npos))
        {
            // "Warn,  T0: text\n": the text alone.
            const std::size_t colon = m.find(": ");
            m = colon == std::string::npos ? m : m.substr(colon + 2);
            while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
            {
                m.pop_back();
            }
            out_ = m;
        }
    }

  private:
    std::string& out_;
};

// The scene's polygons where its nodes place them, walked without recursion, with every
// pointer and index the importer hands back checked.
bool collectScene(const aiScene& scene, RawPolygons& raw, std::string& reason)
{
    if (!scene.mRootNode || (scene.mNumMeshes > 0 && !scene.mMeshes))
    {
        reason = "the importer gave a broken scene";
        return false;
    }
    // Each entry pairs a node with the accumulated transform of its ancestors; the root starts
    // with the identity matrix. The explicit stack keeps deep nesting off the call stack.
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending{{scene.mRootNode, aiMatrix4x4()}};
    long long visited = 0;
    std::vector<int> corners;
    while (!pending.empty())
    {
        // Copies the entry before pop_back destroys it. Taking from the back means children are
        // visited last first: a root with children A and B is walked as root, B, A, and the pieces
        // follow that order.
        const auto [node, parent] = pending.back();
        pending.pop_back();
        // A tree has no cycles; a bound keeps a broken one from running forever.
        if (++visited > 10'000'000)
        {
            reason = "the importer gave a broken scene: too many nodes";
            return false;
        }
        // The node's own transform applies first, then its ancestors'. With a parent that moves x
        // by 10 and a node that scales by 2, x = 1 becomes 12; the reverse order would give 22.
        const aiMatrix4x4 transform = parent * node->mTransformation;
        if ((node->mNumMeshes > 0 && !node->mMeshes) ||
            (node->mNumChildren > 0 && !node->mChildren))
        {
            reason = "the importer gave a broken scene: a null node";
            return false;
        }
        // Each node with meshes is a piece of its own: an object of the lab's scene.
        if (node->mNumMeshes > 0)
        {
            // faceStarts holds one entry more than there are polygons, so its size less one is the
            // index of the next polygon. After 12 polygons it has 13 entries and the new piece
            // starts at 12.
            raw.pieceStarts.push_back(int(raw.faceStarts.size()) - 1);
        }
        for (unsigned m = 0; m < node->mNumMeshes; m++)
        {
            const unsigned which = node->mMeshes[m];
            // The index is compared with the scene's mesh count before it is used, so a bad one
            // becomes a null mesh and is reported below.
            const aiMesh* mesh = which < scene.mNumMeshes ? scene.mMeshes[which] : nullptr;
            if (!mesh || (mesh->mNumVertices > 0 && !mesh->mVertices) ||
                (mesh->mNumFaces > 0 && !mesh->mFaces))
            {
                reason = "the importer gave a broken scene: a null mesh";
                return false;
            }
            // Checked before anything is appended, because corners are stored as int: base plus
            // any index of this mesh must still fit.
            if (raw.positions.size() + mesh->mNumVertices > std::size_t(INT32_MAX))
            {
                reason = "too many positions";
                return false;
            }
            // Positions are appended anew for each use of a mesh, since each node places it
            // differently. If 8 positions are already there, base is 8 and the mesh's index 3
            // becomes corner 11.
            const int base = int(raw.positions.size());
            for (unsigned v = 0; v < mesh->mNumVertices; v++)
            {
                const aiVector3D p = transform * mesh->mVertices[v];
                raw.positions.push_back({p.x, p.y, p.z});
            }
            for (unsigned f = 0; f < mesh->mNumFaces; f++)
            {
                const aiFace& face = mesh->mFaces[f];
                // Points and lines are not polygons: they take no part in the mesh.
                if (face.mNumIndices < 3)
                {
                    continue;
                }
                if (!face.mIndices)
                {
                    reason = "the importer gave a broken scene: a null face";
                    return false;
                }
                corners.clear();
                for (unsigned k = 0; k < face.mNumIndices; k++)
                {
                    const unsigned index = face.mIndices[k];
                    // The bound is this mesh's own vertex count. An index past it could otherwise
                    // land on a position of another mesh once base is added.
                    if (index >= mesh->mNumVertices)
                    {
                        reason = "a polygon index is out of range";
                        return false;
                    }
                    corners.push_back(base + int(index));
                }
                raw.faceCorners.insert(raw.faceCorners.end(), corners.begin(), corners.end());
                // Records where the polygon ends, which is also where the next one starts: from an
                // initial 0, a triangle and then a quad give 0, 3, 7.
                raw.faceStarts.push_back(int(raw.faceCorners.size()));
            }
        }
        for (unsigned c = 0; c < node->mNumChildren; c++)
        {
            if (!node->mChildren[c])
            {
                reason = "the importer gave a broken scene: a null node";
                return false;
            }
            pending.push_back({node->mChildren[c], transform});
        }
    }
    // A single piece would cover the whole mesh, so the list is left empty unless there are at
    // least two.
    if (raw.pieceStarts.size() < 2)
    {
        raw.pieceStarts.clear();
    }
    return true;
}

// The image files the materials name, where they exist: the importer keeps an image's URI
// without opening its file, which is still the mesh's own.
void addImages(const aiScene& scene, const std::string& path, std::vector<FileId>& files)
{
    const std::string folder = folderOf(path);
    for (unsigned m = 0; scene.mMaterials && m < scene.mNumMaterials; m++)
    {
        const aiMaterial* material = scene.mMaterials[m];
        // Goes through every texture type including the last, hence <=, because a material files
        // its images under separate types.
        for (int type = aiTextureType_NONE; material && type <= AI_TEXTURE_TYPE_MAX; type++)
        {
            const aiTextureType kind = aiTextureType(type);
            for (unsigned t = 0; t < material->GetTextureCount(kind); t++)
            {
                aiString uri;
                struct stat info;
                // "*N" is an image inside the file.
                if (material->GetTexture(kind, t, &uri) != AI_SUCCESS || uri.length == 0 ||
                    uri.data[0] == '*')
                {
                    continue;
                }
                // A relative URI is taken from the mesh's folder: "tex/a.png" named by "m/b.gltf"
                // becomes "m/tex/a.png". The file is only looked up by stat, not opened, and a
                // name that leads to no regular file is skipped.
                const std::string name = uri.data[0] == '/' ? uri.C_Str() : folder + uri.C_Str();
                if (stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                {
                    files.push_back({info.st_dev, info.st_ino});
                }
            }
        }
    }
}

// A pipe may take only part of a large block, so this goes on from where the last write stopped.
// Failure is not reported to the caller; a polygon answer cut short is noticed by decodeReply,
// whose length check then fails.
void writeAll(int fd, const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            return;
        }
        at += n;
        size -= std::size_t(n);
    }
}

// The answer through the pipe: 'E' and a reason, or 'M', four counts and the arrays: the
// polygons', then the files read or named.
void sendError(int fd, const std::string& reason)
{
    writeAll(fd, "E", 1);
    // Keeps the reason to 1000 bytes, since the importer's message inside it can be of any length.
    writeAll(fd, reason.data(), std::min<std::size_t>(reason.size(), 1000));
}

void sendPolygons(int fd, const RawPolygons& raw, const std::vector<FileId>& files)
{
    // The counts stand in the same order as the arrays written below, and decodeReply takes them
    // in that order too. Raw memory can be sent because the two ends are one program split by
    // fork, with the same type sizes and byte order.
    const std::uint64_t counts[5] = {raw.positions.size(), raw.faceStarts.size(),
                                     raw.faceCorners.size(), files.size(), raw.pieceStarts.size()};
    writeAll(fd, "M", 1);
    writeAll(fd, counts, sizeof counts);
    writeAll(fd, raw.positions.data(), raw.positions.size() * sizeof(Vec3));
    writeAll(fd, raw.faceStarts.data(), raw.faceStarts.size() * sizeof(int));
    writeAll(fd, raw.faceCorners.data(), raw.faceCorners.size() * sizeof(int));
    writeAll(fd, files.data(), files.size() * sizeof(FileId));
    writeAll(fd, raw.pieceStarts.data(), raw.pieceStarts.size() * sizeof(int));
}

void importInChild(int fd, const std::string& path, const std::string& bytes,
                   const MeshLimits& limits)
{
    try
    {
        std::string dropped;
        Assimp::DefaultLogger::create("", Assimp::Logger::NORMAL, 0);
        // Attached before the file is read, so that warnings raised during the import reach
        // dropped.
        Assimp::DefaultLogger::get()->attachStream(new DroppedData(dropped),
                                                   Assimp::Logger::Warn | Assimp::Logger::Err);
        Assimp::Importer importer;
        // assimp's glTF 2.0 importer alone: no other of its readers sees the file.
        Assimp::BaseImporter* gltf = nullptr;
        for (std::size_t i = 0; i < importer.GetImporterCount(); i++)
        {
            const aiImporterDesc* info = importer.GetImporterInfo(i);
            if (info && info->mName && std::strstr(info->mName, "glTF2"))
            {
                gltf = importer.GetImporter(i);
            }
        }
        FolderIo io(path, bytes, limits.maxFileBytes);
        // Calls the chosen reader directly rather than through Importer's own ReadFile, which
        // would pick a reader itself. All sidecar access goes through io.
        const aiScene* scene = gltf ? gltf->ReadFile(&importer, path, &io) : nullptr;
        RawPolygons raw;
        std::string reason;
        // The order of these tests decides which reason the user sees. A refusal comes before a
        // missing scene because it names the cause, and dropped comes before collectScene because
        // a scene can load even though part of the file was left out.
        if (!gltf)
        {
            sendError(fd, "this assimp has no glTF 2.0 importer");
        }
        else if (!io.refusal().empty())
        {
            sendError(fd, io.refusal());
        }
        else if (!scene)
        {
            const std::string message = gltf->GetErrorText();
            // "out of memory" is matched word for word by importGltf, which adds the limit to it,
            // so the text must stay the same here, in the bad_alloc handler and there.
            sendError(fd, message.find("bad_alloc") != std::string::npos
                              ? "out of memory"
                              : "not a glTF 2.0 file this program can read" +
                                    (message.empty() ? std::string() : " (" + message + ")"));
        }
        else if (!dropped.empty())
        {
            sendError(fd, "the file is malformed (" + dropped + ")");
        }
        else if (!collectScene(*scene, raw, reason))
        {
            sendError(fd, reason);
        }
        else
        {
            std::vector<FileId> files = io.opened();
            addImages(*scene, path, files);
            sendPolygons(fd, raw, files);
        }
    }
    catch (const std::bad_alloc&)
    {
        sendError(fd, "out of memory");
    }
    catch (const std::exception& e)
    {
        sendError(fd, std::string("the importer failed: ") + e.what());
    }
}

// Bundles the arguments of importInChild into the one pointer a thread start takes. It holds
// references, so runChild must not leave before the thread has been joined.
struct ChildJob
{
    int fd;
    const std::string& path;
    const std::string& bytes;
    const MeshLimits& limits;
};

// The importer's node reading recurses: a thread of its own with a large stack takes a file
// of nodes nested tens of thousands deep; deeper still is a crash, reported as one.
[[noreturn]] void runChild(int fd, const std::string& path, const std::string& bytes,
                           const MeshLimits& limits)
{
    // One second above the parent's limit: with importerSeconds at 10 the child may use 11 s of
    // processor time, which a single busy thread does not reach before the parent's 10 s of
    // elapsed time are over.
    const rlim_t seconds = rlim_t(limits.importerSeconds) + 1;
    const struct rlimit cpu = {seconds, seconds};
    setrlimit(RLIMIT_CPU, &cpu);
    // No core file is written if the importer crashes; the parent reports the signal instead.
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (limitAddressSpace)
    {
        const struct rlimit memory = {rlim_t(limits.importerBytes), rlim_t(limits.importerBytes)};
        setrlimit(RLIMIT_AS, &memory);
    }
    ChildJob job{fd, path, bytes, limits};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 shifted left by 20 is 256 MiB. The stack counts towards the address space limit set
    // above, so with a small limit the thread may not start.
    pthread_attr_setstacksize(&attributes, std::size_t(256) << 20);
    pthread_t thread;
    auto run = [](void* data) -> void*
    {
        const ChildJob& j = *static_cast<ChildJob*>(data);
        importInChild(j.fd, j.path, j.bytes, j.limits);
        return nullptr;
    };
    if (pthread_create(&thread, &attributes, run, &job) == 0)
    {
        pthread_join(thread, nullptr);
    }
    else
    {
        // Without the thread the import still runs, on the process's ordinary stack, so files with
        // less nesting can still be read.
        importInChild(fd, path, bytes, limits);
    }
    // No destructors, no exit handlers: the parent has all it needs.
    _exit(0);
}

// Reads the second field of statm, the resident size in pages: 25600 pages of 4096 bytes make 100
// MiB. Anything that cannot be read counts as 0, so a child that has just ended does not look like
// one over its limit.
long long residentBytes(pid_t pid)
{
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/statm", int(pid));
    std::FILE* f = std::fopen(name, "r");
    if (!f)
    {
        return 0;
    }
    long long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

// The one-line reason for a reply, or the polygons, checked as if from a stranger.
bool decodeReply(const std::string& reply, RawPolygons& raw, std::vector<FileId>& files,
                 std::string& reason)
{
    if (!reply.empty() && reply[0] == 'E')
    {
        reason = printableName(reply.substr(1));
        return false;
    }
    std::uint64_t counts[5];
    // The length is tested before the counts are copied, so a child that died before or during the
    // header is reported as having given no answer.
    if (reply.size() < 1 + sizeof counts || reply[0] != 'M')
    {
        reason = "the glTF importer ended without an answer";
        return false;
    }
    std::memcpy(counts, reply.data() + 1, sizeof counts);
    // Computed in floating point because 64-bit integers could wrap: 2^62 ints are 2^64 bytes,
    // which would come out as 0. For one triangle, starts 0, 3 and corners 0, 1, 2 need 1 + 40 +
    // 20 bytes plus three positions.
    const long double want = 1.0L + sizeof counts + (long double)counts[0] * sizeof(Vec3) +
                             ((long double)counts[1] + counts[2] + counts[4]) * sizeof(int) +
                             (long double)counts[3] * sizeof(FileId);
    // The sizes must match exactly, which keeps the copies below inside the reply. At least one
    // face start is required because front() and back() are called on that array.
    if (want != (long double)reply.size() || counts[1] < 1 || counts[0] > INT32_MAX ||
        counts[2] > INT32_MAX)
    {
        reason = "the glTF importer's answer is malformed";
        return false;
    }
    const char* at = reply.data() + 1 + sizeof counts;
    // An empty vector's data() may be null, which memcpy may not be given even for 0 bytes.
    auto take = [&at](auto& out, std::uint64_t count)
    {
        out.resize(count);
        if (count > 0)
        {
            std::memcpy(out.data(), at, count * sizeof out[0]);
            at += count * sizeof out[0];
        }
    };
    // Each call moves at forward, so the calls must keep the order in which sendPolygons writes.
    // They fill raw and files before the contents are checked, so after a false return both may
    // hold data that is not to be used.
    take(raw.positions, counts[0]);
    take(raw.faceStarts, counts[1]);
    take(raw.faceCorners, counts[2]);
    std::vector<FileId> named;
    take(named, counts[3]);
    files.insert(files.end(), named.begin(), named.end());
    take(raw.pieceStarts, counts[4]);
    // First 0, last equal to the corner count, and never falling in between: together these put
    // every polygon's range inside faceCorners.
    bool ok = raw.faceStarts.front() == 0 && raw.faceStarts.back() == int(counts[2]);
    for (std::size_t f = 1; ok && f < raw.faceStarts.size(); f++)
    {
        ok = raw.faceStarts[f] >= raw.faceStarts[f - 1];
    }
    for (std::size_t k = 0; ok && k < raw.faceCorners.size(); k++)
    {
        ok = raw.faceCorners[k] >= 0 && raw.faceCorners[k] < int(counts[0]);
    }
    // Pieces begin in order, each at a polygon there is.
    for (std::size_t k = 0; ok && k < raw.pieceStarts.size(); k++)
    {
        ok = raw.pieceStarts[k] >= (k ? raw.pieceStarts[k - 1] : 0) &&
             raw.pieceStarts[k] < int(counts[1]);
    }
    if (!ok)
    {
        reason = "the glTF importer's answer is malformed";
        return false;
    }
    // Tested on the placed positions, so values that became infinite or NaN through a node's
    // transform are caught along with those stored in the file.
    for (const Vec3& p : raw.positions)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        {
            reason = "a coordinate is not finite";
            return false;
        }
    }
    return true;
}

} // namespace

// Checks the bytes in this process, then forks a child that imports and writes its answer to a
// pipe, while the parent collects it and watches time and memory. The child is reaped before its
// answer is judged, and only a normal end with a well-formed answer gives true.
bool importGltf(const std::string& path, const std::string& bytes, const MeshLimits& limits,
                RawPolygons& raw, std::vector<FileId>& files, std::string& reason)
{
    if (!checkGltf(bytes, reason))
    {
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        reason = std::string("cannot start the glTF importer: ") + std::strerror(errno);
        return false;
    }
    // Empties the stdio buffers before the fork, so the child gets no copy of pending output that
    // could be written twice.
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0)
    {
        reason = std::string("cannot start the glTF importer: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0)
    {
        // The importer ends with the thread that started it, which waits for it: a lab killed
        // outright leaves no import running. A parent gone before the request took hold has
        // left this process to another; it ends at once.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
        {
            _exit(1);
        }
        // With its own copy of the read end closed, the child's writes fail once the parent closes
        // its end, instead of blocking on a full pipe.
        close(fds[0]);
        runChild(fds[1], path, bytes, limits);
    }
    // The parent must give up its write end, or read would never return 0 when the child ends and
    // the loop would run until the deadline.
    close(fds[1]);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limits.importerSeconds);
    std::string reply;
    std::string stopped; // why the parent ended the child, if it did
    char buffer[1 << 16];
    while (stopped.empty())
    {
        struct pollfd wait = {fds[0], POLLIN, 0};
        // Waits at most 20 ms, so the memory and time checks below run even while the child sends
        // nothing.
        const int ready = poll(&wait, 1, 20);
        if (ready > 0)
        {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            // Zero means the child's end is closed and the answer is complete or cut off. An
            // interrupted read is no end: the loop goes on.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            {
                break;
            }
            if (n > 0)
            {
                reply.append(buffer, std::size_t(n));
            }
        }
        // Limits both sides: the memory the child has resident and the reply gathered in this
        // process. The shift by 20 turns bytes into MiB, so 2147483648 is shown as 2048.
        if (residentBytes(child) > limits.importerBytes ||
            (long long)reply.size() > limits.importerBytes)
        {
            stopped = "the glTF importer passed its memory limit of " +
                      std::to_string(limits.importerBytes >> 20) + " MiB";
        }
        else if (std::chrono::steady_clock::now() > deadline)
        {
            stopped = "the glTF importer took longer than " +
                      std::to_string(limits.importerSeconds) + " s";
        }
    }
    close(fds[0]);
    if (!stopped.empty())
    {
        // Must come before waitpid, which would otherwise wait for a child that may run on for
        // long.
        kill(child, SIGKILL);
    }
    int status = 0;
    // Collects the child's status so that no zombie is left, trying again when a signal interrupts
    // the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Comes before the signal test, because a child killed by the parent also ends by a signal and
    // would be reported as a crash.
    if (!stopped.empty())
    {
        reason = stopped;
        return false;
    }
    // A child that ended by a signal is refused whatever it had already sent.
    if (WIFSIGNALED(status))
    {
        const int signal = WTERMSIG(status);
        reason = signal == SIGXCPU ? "the glTF importer took longer than " +
                                         std::to_string(limits.importerSeconds) + " s"
                                   : "the glTF importer crashed (signal " + std::to_string(signal) +
                                         ", " + strsignal(signal) + ")";
        return false;
    }
    if (!decodeReply(reply, raw, files, reason))
    {
        if (reason == "out of memory")
        {
            reason = "the glTF importer ran out of memory (limit " +
                     std::to_string(limits.importerBytes >> 20) + " MiB)";
        }
        return false;
    }
    return true;
}
