// OpenGL's entry points for the "gl" Direct3D back end, found through the SDL window back end (which opens
// the system's OpenGL library when it makes an OpenGL window) once the first context is current, rather
// than bound when the program starts: a run without that back end never maps OpenGL.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// The OpenGL functions the back end calls.
#define PLAT_GL_FUNCTIONS(X)      \
    X(glActiveTexture)            \
    X(glAttachShader)             \
    X(glBindBuffer)               \
    X(glBindFramebuffer)          \
    X(glBindSampler)              \
    X(glBindTexture)              \
    X(glBindVertexArray)          \
    X(glBlendColor)               \
    X(glBlendEquation)            \
    X(glBlendEquationSeparate)    \
    X(glBlendFunc)                \
    X(glBlendFuncSeparate)        \
    X(glBlitFramebuffer)          \
    X(glBufferData)               \
    X(glCheckFramebufferStatus)   \
    X(glClearBufferfi)            \
    X(glClearBufferfv)            \
    X(glClearBufferiv)            \
    X(glColorMask)                \
    X(glColorMaski)               \
    X(glCompileShader)            \
    X(glCompressedTexImage2D)     \
    X(glCreateProgram)            \
    X(glCreateShader)             \
    X(glCullFace)                 \
    X(glDeleteBuffers)            \
    X(glDeleteFramebuffers)       \
    X(glDeleteProgram)            \
    X(glDeleteSamplers)           \
    X(glDeleteShader)             \
    X(glDeleteTextures)           \
    X(glDeleteVertexArrays)       \
    X(glDepthFunc)                \
    X(glDepthMask)                \
    X(glDepthRange)               \
    X(glDisable)                  \
    X(glDisableVertexAttribArray) \
    X(glDrawArrays)               \
    X(glDrawBuffer)               \
    X(glDrawBuffers)              \
    X(glDrawElementsBaseVertex)   \
    X(glEnable)                   \
    X(glEnableVertexAttribArray)  \
    X(glFramebufferTexture2D)     \
    X(glFrontFace)                \
    X(glGenBuffers)               \
    X(glGenFramebuffers)          \
    X(glGenSamplers)              \
    X(glGenTextures)              \
    X(glGenVertexArrays)          \
    X(glGetActiveUniform)         \
    X(glGetProgramInfoLog)        \
    X(glGetProgramiv)             \
    X(glGetShaderInfoLog)         \
    X(glGetShaderiv)              \
    X(glGetString)                \
    X(glGetUniformLocation)       \
    X(glLinkProgram)              \
    X(glPixelStorei)              \
    X(glPolygonMode)              \
    X(glPolygonOffset)            \
    X(glReadBuffer)               \
    X(glReadPixels)               \
    X(glSamplerParameterfv)       \
    X(glSamplerParameteri)        \
    X(glScissor)                  \
    X(glShaderSource)             \
    X(glStencilFunc)              \
    X(glStencilMask)              \
    X(glStencilOp)                \
    X(glTexImage2D)               \
    X(glTexSubImage2D)            \
    X(glTexParameteri)            \
    X(glTexParameteriv)           \
    X(glUniform1f)                \
    X(glUniform1i)                \
    X(glUniform1iv)               \
    X(glUniform2f)                \
    X(glUniform3f)                \
    X(glUniform3iv)               \
    X(glUniform4f)                \
    X(glUniform4fv)               \
    X(glUniformMatrix4fv)         \
    X(glUseProgram)               \
    X(glVertexAttribPointer)      \
    X(glViewport)

// One pointer per function, named as the function. A file that calls OpenGL brings them into its own
// namespace with PLAT_GL_USE, where they hide the headers' prototypes: the calls read as OpenGL calls
// and go through the pointers (a call from a scope without them names a function no library provides,
// and fails to link).
namespace platgl {
#define PLAT_GL_POINTER(function) extern decltype(&::function) function;
PLAT_GL_FUNCTIONS(PLAT_GL_POINTER)
#undef PLAT_GL_POINTER

// Finds every function through the current context's library the first time it is called (safe from any
// thread); later calls return the same answer. 0 when a function is missing (reported once).
int Load();
}  // namespace platgl

#define PLAT_GL_USE(function) using platgl::function;
