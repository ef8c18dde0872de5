// The lab's window against the screen it opens on, and the driver's start-up notices.
#pragma once

#include "lab/core/scene_state.h"

// After glutInit: a scene larger than GLUT's screen made to fit it, with one line on standard
// error that says so.
void fitWindowToScreen(LabScene& scene);

// Mesa's driver says on standard error, as it loads, that the environment's vblank_mode
// overrides its default: a line for a developer of the driver, not for the lab's user. Between
// begin and end (or the process's exit, whichever comes first), standard error goes to a
// temporary file; end writes it back to standard error without that line.
void beginDriverNoticeFilter();
void endDriverNoticeFilter();
