// The lab's free camera as the pointer and the keys move it: orbit, pan and zoom about the
// target, pure arithmetic on Camera values.
#pragma once

#include "scene/camera.h"

constexpr double orbitDegreesPerPixel = 0.5;
constexpr double maxElevationDegrees = 89.0;
constexpr double panPerPixel = 0.002; // times the eye's distance to the target
constexpr double zoomStep = 0.9;      // the distance's factor for one step in

// The camera a left-drag of (dx, dy) pixels makes of start (window coordinates: x to the right,
// y down). The eye turns about the vertical line through the target by -dx * 0.5 degrees, so a
// drag to the right moves it to the left and the scene turns with the pointer; a drag down
// raises its elevation by dy * 0.5 degrees, held within +-89 (a start beyond that is pulled
// back to it). The distance and the target stay. An eye on the target stays where it is.
Camera orbitCamera(const Camera& start, int dx, int dy);

// The camera turned by degrees about the vertical line through the target, as an orbit to the
// left of degrees / 0.5 pixels would turn it (positive degrees move the eye from +z towards
// +x), but with no hold on the elevation: the eye's height and its distance from that line
// stay. The turntable's step each frame.
Camera turnCamera(const Camera& camera, double degrees);

// The camera a right-drag of (dx, dy) pixels makes of start: eye and target move together by
// 0.002 times the eye's distance per pixel, against the view's side vector for dx and along its
// up vector for dy, so the scene follows the pointer.
Camera panCamera(const Camera& start, int dx, int dy);

// The eye moved along its line to the target: the distance multiplied by 0.9 when in, divided
// by 0.9 when out. A step whose eye would not be finite leaves the camera as it is.
Camera zoomCamera(const Camera& camera, bool in);
