// Building a GLSL program from its two stages, in the dialect of the context (GLSL 3.30 core or
// GLSL ES 3.00), with what went wrong logged.
#pragma once

#include "platform/core/log.h"
#include "platform/desktop/gl_api.h"

namespace ww::desktop {

// The version line (and for GLES the float precision) that opens every shader of the context.
const char* ShaderHeader(bool gles);

// The linked program, or 0 (logged) when a stage does not compile or the two do not link.
unsigned BuildProgram(const GlApi& gl, bool gles, const char* vertexSource, const char* fragmentSource,
                      const core::Log& log);

}  // namespace ww::desktop
