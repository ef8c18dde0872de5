// A mesh file's up axis turned onto +y.
#include "scene/up_axis.h"

// Apart from y, each case swaps two components and negates one, or negates two for negY, so no
// case mirrors the mesh.
Vec3 turnUp(const Vec3& p, UpAxis up)
{
    switch (up)
    {
    case UpAxis::x:
        return {-p.y, p.x, p.z};
    case UpAxis::negX:
        return {p.y, -p.x, p.z};
    case UpAxis::z:
        return {p.x, p.z, -p.y};
    case UpAxis::negZ:
        return {p.x, -p.z, p.y};
    case UpAxis::negY:
        return {p.x, -p.y, -p.z};
    case UpAxis::y:
        break;
    }
    return p;
}
