// Counts pixels in RGB PNG files for the end-to-end picture checks: of a colour, changed between
// two pictures, or of a colour far from anything in another picture.
//
// Usage (RECT is X0,Y0,X1,Y1: columns X0..X1-1 and rows Y0..Y1-1, top row 0; default: all):
//   png_probe pixel A X,Y                       the colour of one pixel, as R,G,B
//   png_probe count A R,G,B [RECT]              pixels of A of that colour
//   png_probe diff A B [RECT]                   pixels where A and B differ
//   png_probe other A B R,G,B[/R,G,B...] [RECT] pixels where they differ and B's is none of those
//   png_probe apart A R,G,B B R,G,B RADIUS      pixels of A of the first colour with nothing but
//                                               the second colour in B within RADIUS (a square)
//   png_probe beyond A B LEVELS [RECT]          pixels where a channel of A and B differs by
//                                               more than LEVELS
// Prints the count (or the colour) alone. Exit status: 0, or 2 with a reason for a wrong command
// line, a file that is not an 8-bit RGB PNG, or pictures of different sizes.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // top row first
    const unsigned char* at(int x, int y) const
    {
        return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
};

struct Rect
{
    int x0, y0, x1, y1;
};

[[noreturn]] void usage(const std::string& reason)
{
    std::fprintf(stderr, "png_probe: %s\n", reason.c_str());
    std::exit(2);
}

Picture load(const char* path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
    {
        usage(std::string("cannot read ") + path);
    }
    image.format = PNG_FORMAT_RGB;
    Picture p;
    p.width = int(image.width);
    p.height = int(image.height);
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr))
    {
        usage(std::string("cannot decode ") + path);
    }
    return p;
}

std::vector<unsigned> numbers(const std::string& text, char separator)
{
    std::vector<unsigned> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, separator))
    {
        char* end = nullptr;
        out.push_back(unsigned(std::strtoul(item.c_str(), &end, 10)));
        if (item.empty() || *end != '\0')
        {
            usage("not a number: " + item);
        }
    }
    return out;
}

std::vector<unsigned> colour(const std::string& text)
{
    const std::vector<unsigned> c = numbers(text, ',');
    if (c.size() != 3 || c[0] > 255 || c[1] > 255 || c[2] > 255)
    {
        usage("not a colour R,G,B: " + text);
    }
    return c;
}

bool is(const unsigned char* pixel, const std::vector<unsigned>& c)
{
    return pixel[0] == c[0] && pixel[1] == c[1] && pixel[2] == c[2];
}

Rect rect(int argc, char** argv, int index, const Picture& p)
{
    if (argc <= index)
    {
        return {0, 0, p.width, p.height};
    }
    const std::vector<unsigned> r = numbers(argv[index], ',');
    if (r.size() != 4 || r[0] > r[2] || r[1] > r[3] || int(r[2]) > p.width || int(r[3]) > p.height)
    {
        usage(std::string("not a rectangle inside the picture: ") + argv[index]);
    }
    return {int(r[0]), int(r[1]), int(r[2]), int(r[3])};
}

void sameSize(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height)
    {
        usage("the pictures differ in size: " + std::to_string(a.width) + "x" +
              std::to_string(a.height) + " and " + std::to_string(b.width) + "x" +
              std::to_string(b.height));
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        usage("usage: see the head of png_probe.cpp");
    }
    const std::string command = argv[1];
    const Picture a = load(argv[2]);
    long n = 0;

    if (command == "pixel" && argc == 4)
    {
        const std::vector<unsigned> xy = numbers(argv[3], ',');
        if (xy.size() != 2 || int(xy[0]) >= a.width || int(xy[1]) >= a.height)
        {
            usage(std::string("not a pixel of the picture: ") + argv[3]);
        }
        const unsigned char* p = a.at(int(xy[0]), int(xy[1]));
        std::printf("%d,%d,%d\n", p[0], p[1], p[2]);
        return 0;
    }
    if (command == "count" && argc <= 5)
    {
        const std::vector<unsigned> c = colour(argv[3]);
        const Rect r = rect(argc, argv, 4, a);
        for (int y = r.y0; y < r.y1; y++)
        {
            for (int x = r.x0; x < r.x1; x++)
            {
                n += is(a.at(x, y), c);
            }
        }
    }
    else if ((command == "diff" && argc <= 5) || (command == "other" && argc >= 5 && argc <= 6))
    {
        const Picture b = load(argv[3]);
        sameSize(a, b);
        std::vector<std::vector<unsigned>> allowed;
        if (command == "other")
        {
            std::stringstream in(argv[4]);
            std::string item;
            while (std::getline(in, item, '/'))
            {
                allowed.push_back(colour(item));
            }
        }
        const Rect r = rect(argc, argv, command == "other" ? 5 : 4, a);
        for (int y = r.y0; y < r.y1; y++)
        {
            for (int x = r.x0; x < r.x1; x++)
            {
                const unsigned char* pa = a.at(x, y);
                const unsigned char* pb = b.at(x, y);
                if (pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2])
                {
                    continue;
                }
                bool listed = false;
                for (const auto& c : allowed)
                {
                    listed = listed || is(pb, c);
                }
                n += !listed;
            }
        }
    }
    else if (command == "apart" && argc == 7)
    {
        const std::vector<unsigned> c = colour(argv[3]);
        const Picture b = load(argv[4]);
        sameSize(a, b);
        const std::vector<unsigned> background = colour(argv[5]);
        const int radius = int(numbers(argv[6], ',').at(0));
        for (int y = 0; y < a.height; y++)
        {
            for (int x = 0; x < a.width; x++)
            {
                if (!is(a.at(x, y), c))
                {
                    continue;
                }
                bool near = false;
                for (int v = std::max(0, y - radius); v <= std::min(a.height - 1, y + radius); v++)
                {
                    for (int u = std::max(0, x - radius); u <= std::min(a.width - 1, x + radius);
                         u++)
                    {
                        near = near || !is(b.at(u, v), background);
                    }
                }
                n += !near;
            }
        }
    }
    else if (command == "beyond" && argc >= 5 && argc <= 6)
    {
        const Picture b = load(argv[3]);
        sameSize(a, b);
        const int levels = int(numbers(argv[4], ',').at(0));
        const Rect r = rect(argc, argv, 5, a);
        for (int y = r.y0; y < r.y1; y++)
        {
            for (int x = r.x0; x < r.x1; x++)
            {
                const unsigned char* pa = a.at(x, y);
                const unsigned char* pb = b.at(x, y);
                bool far = false;
                for (int c = 0; c < 3; c++)
                {
                    far = far || std::abs(int(pa[c]) - int(pb[c])) > levels;
                }
                n += far;
            }
        }
    }
    else
    {
        usage("unknown command or wrong arguments: " + command);
    }
    std::printf("%ld\n", n);
    return 0;
}
