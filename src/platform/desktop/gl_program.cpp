// Compiling and linking shader programs.
#include "platform/desktop/gl_program.h"

#include <string>

namespace ww::desktop {
namespace {

// Returns 0 after logging when the stage fails, and deletes the shader object first, so the caller
// owns something to free only when the result is nonzero.
unsigned Compile(const GlApi& gl, GLenum type, const std::string& source, const core::Log& log) {
  const unsigned shader = gl.CreateShader(type);
  const char* text = source.c_str();
  // The null length array makes GL read up to the terminator; GL copies the source in this call,
  // so text need not outlive it.
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char message[512] = {};
  gl.GetShaderInfoLog(shader, sizeof message, nullptr, message);
  log.Line(std::string("renderer: shader does not compile: ") + message);
  gl.DeleteShader(shader);
  return 0;
}

}  // namespace

const char* ShaderHeader(bool gles) {
  // highp: texture points on a 2048-texel atlas need more than mediump's ten bits.
  return gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
}

unsigned BuildProgram(const GlApi& gl, bool gles, const char* vertexSource, const char* fragmentSource,
                      const core::Log& log) {
  const std::string header = ShaderHeader(gles);
  const unsigned vertex = Compile(gl, GL_VERTEX_SHADER, header + vertexSource, log);
  const unsigned fragment = Compile(gl, GL_FRAGMENT_SHADER, header + fragmentSource, log);
  // Both stages have been compiled by now, so errors in both are logged in one run; a stage that
  // did compile is released here.
  if (!vertex || !fragment) {
    if (vertex) gl.DeleteShader(vertex);
    if (fragment) gl.DeleteShader(fragment);
    return 0;
  }
  const unsigned program = gl.CreateProgram();
  gl.AttachShader(program, vertex);
  gl.AttachShader(program, fragment);
  gl.LinkProgram(program);
  // Deleting an attached shader only marks it: it lives until the program goes, which leaves the
  // program as the one object to free.
  gl.DeleteShader(vertex);
  gl.DeleteShader(fragment);
  GLint linked = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked) return program;
  log.Line("renderer: shader program does not link");
  gl.DeleteProgram(program);
  return 0;
}

}  // namespace ww::desktop
