/*
 * Turns a draw list into GL calls: Draw sizes the off-screen target, stores the view, the light
 * and the shadow switch in Impl, then runs the passes, which read them from there. Meshes reach
 * the GPU through DrawMeshes, which batches instances and fetches cached buffers with Upload;
 * sprites, particles, UI and debug lines share one textured-quad program and one streaming buffer
 * pair. The passes also hand GL state on to each other (blending, depth test and mask, winding),
 * so their order matters beyond what ends up on top. Init must succeed before the first Draw, and
 * the same context must be current whenever Impl makes or frees GL objects. Cached buffers and
 * textures carry the frame of their last use, by which Purge lets them go.
 */
#include "platform/render/gl_renderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "platform/render/camera.h"
#include "platform/render/debug_draw.h"
#include "platform/render/draw_list.h"
#include "platform/render/png.h"
#include "platform/render/sprite.h"
#include "platform/runtime/frame_stats.h"
#include "platform/runtime/transform.h"

namespace platform {

namespace {

// Side of the square shadow map in texels. Init allocates with it, ShadowPass uses it for the
// viewport and for the world size of a texel, so all three have to agree.
constexpr int kShadowSize = 2048;

// A matrix attribute takes one location per column: iModel covers 2 to 5 and iNormal 7 to 9, which
// leaves 6 for iColor and 10 for aColor. Upload and BindInstances use these numbers directly, so a
// change here must be made there too.
const char* kMeshVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in mat3 iNormal;
layout(location = 10) in vec4 aColor;
uniform mat4 uVP;
uniform mat4 uLightVP;
out vec3 vNormal;
out vec4 vLight;
out vec4 vColor;
void main() {
  vec4 world = iModel * vec4(aPos, 1.0);
  vNormal = iNormal * aNormal;
  vLight = uLightVP * world;
  vColor = iColor * aColor;
  gl_Position = uVP * world;
}
)";

// uLightDir points the way the light travels, hence the minus in each dot product. Fragments
// outside the shadow map count as lit, so shadows just end at its border. The bias grows from
// 0.0015 on faces square to the light to 0.0035 on grazing ones, where a texel spans more depth.
// Shadow dims only the directional part; ambient light stays. The normal is flipped on back faces,
// so meshes drawn without culling are lit on both sides.
const char* kMeshFS = R"(#version 330 core
in vec3 vNormal;
in vec4 vLight;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform int uShadowOn;
uniform int uUnlit;
uniform sampler2DShadow uShadow;
out vec4 fragColor;
float Visibility(vec3 n) {
  if (uShadowOn == 0) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015 + 0.002 * (1.0 - max(dot(n, -uLightDir), 0.0));
  vec2 texel = vec2(1.0 / float(textureSize(uShadow, 0).x));
  // Four filtered taps: soft enough edges for flat-coloured scenes, cheap on software GL.
  float lit = 0.0;
  lit += texture(uShadow, vec3(p.xy + vec2(-0.5, -0.5) * texel, p.z - bias));
  lit += texture(uShadow, vec3(p.xy + vec2(0.5, -0.5) * texel, p.z - bias));
  lit += texture(uShadow, vec3(p.xy + vec2(-0.5, 0.5) * texel, p.z - bias));
  lit += texture(uShadow, vec3(p.xy + vec2(0.5, 0.5) * texel, p.z - bias));
  return lit * 0.25;
}
void main() {
  if (uUnlit != 0) { fragColor = vColor; return; }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, -uLightDir), 0.0);
  float vis = 1.0 - uShadowStrength * (1.0 - Visibility(n)) * step(0.001, ndl);
  vec3 light = uAmbient + uLightColor * ndl * vis;
  fragColor = vec4(vColor.rgb * light, vColor.a);
}
)";

// Uses the same locations 0 and 2 as the mesh shader, so the shadow pass can draw with the same
// vertex arrays and instance buffer.
const char* kDepthVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * iModel * vec4(aPos, 1.0); }
)";
// Empty because only depth is wanted, and the rasteriser writes that without help.
const char* kDepthFS = R"(#version 330 core
void main() {}
)";

// Shared by ground sprites, particles, UI and debug lines. They differ only in uMVP and the bound
// texture; with the white texture the vertex colour comes through unchanged.
const char* kQuadVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMVP;
out vec2 vUV;
out vec4 vColor;
void main() { vUV = aUV; vColor = aColor; gl_Position = uMVP * vec4(aPos, 1.0); }
)";
const char* kQuadFS = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTex, vUV);
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

// Returns 0 with the compiler's log in `error` on failure. The log is cut to fit the buffer,
// terminator included.
GLuint Compile(GLenum type, const char* src, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Program(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it together with the program, so callers
  // keep just one handle.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("program: ") + log;
    return 0;
  }
  return p;
}

// GPU copy of a Mesh. `version` is the mesh version last uploaded, `count` the number of indices,
// `lastUsed` the frame number Purge looks at. A zero `vao` means nothing was made yet, whatever
// `version` says.
struct GPUMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint64_t version = 0;
  GLsizei count = 0;
  int64_t lastUsed = 0;
};

// Per-instance data of the mesh shader: model matrix, colour, normal matrix.
struct Instance {
  // The members are copied in with memcpy and read by byte offset: colour at 64, normal matrix at
  // 80, 116 bytes in all. The normal matrix is nine packed floats, without the padding a uniform
  // block would add.
  float model[16];
  float color[4];
  float normal[9];
};
constexpr GLsizei kInstanceStride = sizeof(Instance);

struct GPUTexture {
  GLuint id = 0;
  // Starts at the largest value so that a fresh entry does not match the sprite's version and gets
  // uploaded on first use.
  uint64_t version = ~0ull;
  int64_t lastUsed = 0;
};

// False when the box lies wholly outside one side of the clip volume of `vp`.
bool InView(const Bounds& b, const Mat4& vp) {
  // Counts, for each of the six sides, how many box corners lie beyond it. Only all eight beyond
  // the same side rejects the box; one that passes a corner of the view may be kept though unseen,
  // which costs a draw but never drops something visible.
  int outside[6] = {0, 0, 0, 0, 0, 0};
  const Vec3 lo = b.min(), hi = b.max();
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 (binary 101) takes hi.x, lo.y, hi.z. Comparing with w
    // instead of dividing by it keeps the test right for corners behind the camera, where w is
    // negative.
    const Vec4 c = vp * Vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
    outside[0] += c.x < -c.w;
    outside[1] += c.x > c.w;
    outside[2] += c.y < -c.w;
    outside[3] += c.y > c.w;
    outside[4] += c.z < -c.w;
    outside[5] += c.z > c.w;
  }
  for (int n : outside)
    if (n == 8) return false;
  return true;
}

// Vertex attribute of per-vertex colours; meshes without them read the constant white.
constexpr GLuint kColorAttrib = 10;

// One see-through thing: a mesh or a ground sprite, drawn back to front.
struct TransparentItem {
  // Exactly one of `mesh` and `sprite` is set. `distance` is a sort key rather than a pure length,
  // since sprites have their sorting order mixed in and can go below zero.
  const MeshDraw* mesh;
  const SpriteDraw* sprite;
  float distance;
};

}  // namespace

struct GLRenderer::Impl {
  GLuint meshProg = 0, depthProg = 0, quadProg = 0;
  GLuint shadowTex = 0, shadowFbo = 0;
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  int fboW = 0, fboH = 0;
  GLuint white = 0, font = 0;
  // Draw compares this address with the list's atlas and makes the texture again when it differs.
  const uint8_t* fontPixels = nullptr;  // the atlas the font texture was made from
  GLuint streamVao = 0, streamVbo = 0, streamIbo = 0;
  // Both caches are keyed by the address of the CPU-side object and filled on first use by Upload
  // and TextureOf.
  std::unordered_map<const Mesh*, GPUMesh> meshes;
  std::unordered_map<const Sprite*, GPUTexture> textures;
  int64_t frame = 0;
  Sprite particleSprite{SpriteShape::Circle, 64};
  // Uniform locations.
  struct {
    // Init fills this struct from a list in this very order, so a new location must go into the
    // same place in both.
    GLint vp, lightVP, lightDir, lightColor, ambient, strength, shadowOn, unlit, shadow;
  } mu{};
  GLint depthLightVP = -1, quadMvp = -1, quadTex = -1;
  GLuint instanceVbo = 0;
  std::vector<Instance> instances;
  DrawList list;
  // This frame's view.
  Mat4 vp{1}, lightVP{1};
  // Set by Draw before the passes run, except lightVP, which ShadowPass computes and UseLitProgram
  // then sends to the mesh shader.
  Vec3 eye{0}, lightDir{0, -1, 0};
  bool shadows = false;
  const Light* light = nullptr;

  // GL ignores the name 0 in these delete calls, so this also cleans up after an Init that stopped
  // half way.
  ~Impl() {
    for (auto& [_, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [_, t] : textures) glDeleteTextures(1, &t.id);
    GLuint tex[] = {shadowTex, white, font};
    glDeleteTextures(3, tex);
    GLuint fbs[] = {shadowFbo, fbo};
    glDeleteFramebuffers(2, fbs);
    GLuint rbs[] = {colorRb, depthRb};
    glDeleteRenderbuffers(2, rbs);
    glDeleteVertexArrays(1, &streamVao);
    GLuint bufs[] = {streamVbo, streamIbo, instanceVbo};
    glDeleteBuffers(3, bufs);
    glDeleteProgram(meshProg);
    glDeleteProgram(depthProg);
    glDeleteProgram(quadProg);
  }

  GLuint MakeTexture(int w, int h, const uint8_t* rgba, bool smooth) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // A mipmap filter on a texture without mip levels would make it incomplete and sample as
    // black, so the filter and the glGenerateMipmap call below depend on the same flag. The font
    // and white textures have a single level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
  }

  // Null gives the white texture, which draws the quad in its plain vertex colour. The pixels are
  // fetched before the version is read, so the version compared and stored is the one after any
  // drawing. Marks the entry as used this frame.
  GLuint TextureOf(const Sprite* s) {
    if (!s) return white;
    auto& t = textures[s];
    const auto& px = s->pixels();  // draws a shape sprite on first use
    if (t.version != s->version()) {
      if (t.id) glDeleteTextures(1, &t.id);
      t.id = MakeTexture(s->width(), s->height(), px.data(), true);
      t.version = s->version();
    }
    t.lastUsed = frame;
    return t.id;
  }

  // Brings the mesh's buffers up to date and returns them. An unchanged version costs one map
  // lookup; otherwise the vertex data is interleaved again from scratch. Binding the instance data
  // is left to BindInstances.
  GPUMesh& Upload(const Mesh& m) {
    auto& g = meshes[&m];
    g.lastUsed = frame;
    if (g.vao && g.version == m.version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    const auto& v = m.vertices();
    const auto& n = m.normals();
    const auto& c = m.colors();
    // Colours count only when there is one for every vertex. The stride is then 10 floats (40
    // bytes) instead of 6 (24 bytes).
    const bool colored = !c.empty() && c.size() == v.size();
    const GLsizei stride = (colored ? 10 : 6) * sizeof(float);
    std::vector<float> data;
    data.reserve(m.vertexCount() * (colored ? 10 : 6));
    for (size_t i = 0; i < v.size(); ++i) {
      // Vertices without a normal get one pointing up, so a mesh with a short or empty normal list
      // is still lit.
      const Vec3 nn = i < n.size() ? n[i] : Vec3(0, 1, 0);
      data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z});
      if (colored) data.insert(data.end(), {c[i].r, c[i].g, c[i].b, c[i].a});
    }
    // The vertex array comes first because it records the index buffer binding and the attribute
    // pointers made below; otherwise they would land in whichever array was bound before.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.triangles().size() * sizeof(uint32_t)),
                 m.triangles().data(), GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    if (colored) {
      glEnableVertexAttribArray(kColorAttrib);
      glVertexAttribPointer(kColorAttrib, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    } else {
      // The mesh may have had colours in its previous version, and the array would then still be
      // enabled with an old layout. Disabled, the attribute reads the constant set in
      // UseLitProgram.
      glDisableVertexAttribArray(kColorAttrib);
    }
    // Locations 2 to 9 advance once per instance. Their pointers are not set here, so
    // BindInstances has to run before each draw.
    for (GLuint a = 2; a <= 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    g.count = static_cast<GLsizei>(m.triangles().size());
    g.version = m.version();
    return g;
  }

  // Points the mesh's instance attributes at `first` in the instance buffer.
  void BindInstances(const GPUMesh& g, size_t first) {
    // Moving the pointers selects where a batch starts, as GL 3.3 has no base-instance draw. With
    // first = 3 the base is 3 * 116 = 348 bytes, so iColor is read from byte 412.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t base = first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                            reinterpret_cast<void*>(base + offsetof(Instance, model) + c * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, kInstanceStride, reinterpret_cast<void*>(base + offsetof(Instance, color)));
    for (GLuint c = 0; c < 3; ++c)
      glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, kInstanceStride,
                            reinterpret_cast<void*>(base + offsetof(Instance, normal) + c * 3 * sizeof(float)));
  }

  // Replaces the whole buffer. The buffer name stays the same, but a later call overwrites what
  // earlier batches pointed at, so each DrawMeshes call uploads once and then issues all its
  // draws.
  void UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);
  }

  // Needs no attribute set-up: Init tied streamVao to these buffers, and refilling them keeps
  // that. Binding the array first also keeps the index buffer binding out of a mesh's vertex
  // array. The data holds until the next Stream call.
  void Stream(const std::vector<UIVertex>& v, const std::vector<uint32_t>& idx) {
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(UIVertex)), v.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STREAM_DRAW);
  }

  // Does nothing while the size stays the same. A new size gives the renderbuffers new storage,
  // and the old picture is lost. Both sizes must be at least 1, which Draw sees to.
  void EnsureTarget(int w, int h) {
    if (fbo && w == fboW && h == fboH) return;
    if (!fbo) {
      glGenFramebuffers(1, &fbo);
      glGenRenderbuffers(1, &colorRb);
      glGenRenderbuffers(1, &depthRb);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    fboW = w;
    fboH = h;
  }

  void Purge() {
    // Meshes and pictures not drawn for a while are let go (runtime meshes come and go).
    for (auto it = meshes.begin(); it != meshes.end();) {
      // Draw calls this on every 60th frame, so an entry goes 121 to 180 frames after its last
      // use: last used in frame 59 it is freed in 180, last used in 60 only in 240.
      if (frame - it->second.lastUsed > 120) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (frame - it->second.lastUsed > 120) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }
};

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
GLRenderer::~GLRenderer() = default;

// Stops at the first failure with `error` set; whatever was made by then is freed by Impl's
// destructor.
bool GLRenderer::Init(std::string& error) {
  auto& I = *impl_;
  I.meshProg = Program(kMeshVS, kMeshFS, error);
  if (!I.meshProg) return false;
  I.depthProg = Program(kDepthVS, kDepthFS, error);
  if (!I.depthProg) return false;
  I.quadProg = Program(kQuadVS, kQuadFS, error);
  if (!I.quadProg) return false;
  auto u = [&](const char* n) { return glGetUniformLocation(I.meshProg, n); };
  I.mu = {u("uVP"),      u("uLightVP"),  u("uLightDir"), u("uLightColor"), u("uAmbient"),
          u("uShadowStrength"), u("uShadowOn"), u("uUnlit"),    u("uShadow")};
  I.depthLightVP = glGetUniformLocation(I.depthProg, "uLightVP");
  glGenBuffers(1, &I.instanceVbo);
  I.quadMvp = glGetUniformLocation(I.quadProg, "uMVP");
  I.quadTex = glGetUniformLocation(I.quadProg, "uTex");

  glGenTextures(1, &I.shadowTex);
  glBindTexture(GL_TEXTURE_2D, I.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  // Linear filtering together with the compare mode makes each shader tap a blend of neighbouring
  // comparisons. LEQUAL gives 1, meaning lit, when the fragment is no farther from the light than
  // the stored depth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &I.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, I.shadowTex, 0);
  // The framebuffer has depth only; without turning off the colour buffers desktop GL would call
  // it incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the shadow map framebuffer is incomplete";
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  const uint8_t px[4] = {255, 255, 255, 255};
  I.white = I.MakeTexture(1, 1, px, false);

  glGenVertexArrays(1, &I.streamVao);
  glGenBuffers(1, &I.streamVbo);
  glGenBuffers(1, &I.streamIbo);
  glBindVertexArray(I.streamVao);
  glBindBuffer(GL_ARRAY_BUFFER, I.streamVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.streamIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, color)));
  glBindVertexArray(0);
  // GL keeps an error recorded until it is asked for, so one check at the end covers the calls
  // above.
  if (glGetError() != GL_NO_ERROR) {
    error = "OpenGL reported an error while setting up";
    return false;
  }
  return true;
}

namespace {

// The lighting flags of a mesh in the lit passes: bit 0 takes shadows, bit 1 is unlit.
int LitFlags(const MeshDraw& d, bool shadowsOn) {
  // With shadows on, an unlit mesh that takes shadows gives 3; with shadows off it gives 2, so
  // meshes that differ only in receiving shadows then share a batch.
  return (shadowsOn && d.receiveShadows ? 1 : 0) | (d.unlit ? 2 : 0);
}

}  // namespace

// Items sharing a mesh (and lighting flags) go out in one instanced call each. Sorted by
// flags, mesh id and object id, the order is the same in every run.
void GLRenderer::DrawMeshes(std::vector<const MeshDraw*>& items, bool lit, bool sort) {
  // The caller must have bound the program and set its uniforms; only the two per-batch flags are
  // set here, and only when `lit`, since the depth program lacks them. Without `lit` the flags are
  // all 0 and batches form by mesh alone. Sorting reorders the caller's vector.
  auto& I = *impl_;
  if (items.empty()) return;
  const bool shadowsOn = I.shadows;
  auto flags = [lit, shadowsOn](const MeshDraw* d) { return lit ? LitFlags(*d, shadowsOn) : 0; };
  if (sort)
    std::sort(items.begin(), items.end(), [&](const MeshDraw* a, const MeshDraw* b) {
      return std::make_tuple(flags(a), a->meshId, a->objectId) < std::make_tuple(flags(b), b->meshId, b->objectId);
    });
  I.instances.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const MeshDraw& d = *items[i];
    Instance& in = I.instances[i];
    std::memcpy(in.model, &d.model[0][0], sizeof in.model);
    in.color[0] = d.color.r;
    in.color[1] = d.color.g;
    in.color[2] = d.color.b;
    in.color[3] = d.color.a;
    // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of 2 along x
    // halves the normal's x. The length is off afterwards, which the fragment shader's normalize
    // mends.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.model)));
    std::memcpy(in.normal, &nm[0][0], sizeof in.normal);
  }
  I.UploadInstances();
  for (size_t i = 0; i < items.size();) {
    // Extends the run while mesh and flags match. Items A, A, B give one draw of two instances
    // from index 0 and one of a single instance from index 2.
    size_t j = i + 1;
    while (j < items.size() && items[j]->mesh == items[i]->mesh && flags(items[j]) == flags(items[i])) ++j;
    auto& g = I.Upload(*items[i]->mesh);
    // Must follow Upload, which may have left the mesh's own vertex buffer bound, and must precede
    // the draw, since the pointers may still be those of an earlier batch.
    I.BindInstances(g, i);
    if (lit) {
      const int f = flags(items[i]);
      glUniform1i(I.mu.shadowOn, f & 1);
      glUniform1i(I.mu.unlit, (f & 2) ? 1 : 0);
    }
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
    i = j;
  }
}

void GLRenderer::Render(World& world, int width, int height) {
  FrameStats::Scope cost(FrameSystem::Rendering);
  Camera* cam = Camera::main();
  // The camera gets its pixel size before the list is collected and before Draw reads its
  // projection.
  if (cam) cam->SetPixelSize(std::max(1, width), std::max(1, height));
  CollectDrawList(world, cam, impl_->list);
  Draw(impl_->list, cam, width, height);
}

void GLRenderer::Draw(const DrawList& list, const Camera* cam, int width, int height) {
  auto& I = *impl_;
  // Counted up before anything is drawn, as Upload and TextureOf stamp their entries with this
  // number.
  ++I.frame;
  stats_ = Stats{};
  // A window of zero size still gets a 1 x 1 target.
  width = std::max(1, width);
  height = std::max(1, height);
  I.EnsureTarget(width, height);
  if (list.font.pixels && list.font.pixels != I.fontPixels) {
    if (I.font) glDeleteTextures(1, &I.font);
    I.font = I.MakeTexture(list.font.width, list.font.height, list.font.pixels, false);
    I.fontPixels = list.font.pixels;
  }

  Light* light = Light::main();
  I.light = light;
  I.eye = cam ? cam->transform()->position() : Vec3(0);
  I.vp = cam ? cam->projectionMatrix() * cam->viewMatrix() : Mat4(1);
  I.lightDir = light ? glm::normalize(light->direction()) : glm::normalize(Vec3(-0.3f, -1, 0.4f));
  // Without a light or a camera there is no shadow map this frame, and DrawMeshes then clears the
  // shadow flag for every mesh.
  I.shadows = light && light->_shadows && cam;
  I.lightVP = Mat4(1);

  std::vector<const MeshDraw*> opaque;
  for (const MeshDraw& d : list.meshes)
    if (!d.transparent) opaque.push_back(&d);

  // Has to come before OpaquePass, which samples the map and sends the lightVP computed here.
  if (I.shadows) ShadowPass(opaque, *cam, *light);

  // ShadowPass leaves its own framebuffer and viewport bound, so both are set again before
  // clearing.
  glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
  glViewport(0, 0, width, height);
  const Color bg = cam ? cam->_background : Color(0.55f, 0.78f, 0.95f, 1);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (cam) {
    OpaquePass(opaque);
    TransparentPass(list);
    ParticlePass(list, *cam);
  }
  UIPass(list, width, height);
  if (cam) DebugPass(list);
  glBindVertexArray(0);
  // The transparent and UI passes turn depth writing off, and glClear obeys that mask. Left off,
  // the depth buffers would not be cleared in the next frame.
  glDepthMask(GL_TRUE);
  if (overlay) overlay();
  // The overlay may have bound another framebuffer; callers expect the off-screen target
  // afterwards.
  glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
  if (I.frame % 60 == 0) I.Purge();
  // The lines were for this frame.
  DebugDraw::Clear();
}

// The shadow map around where the camera looks.
void GLRenderer::ShadowPass(std::vector<const MeshDraw*>& opaque, const Camera& cam, const Light& light) {
  auto& I = *impl_;
  const Vec3 f = cam.transform()->forward();
  Vec3 focus = I.eye + f * 12.f;
  // Looking down, the focus is where the view ray meets the plane y = 0, at most 60 units away.
  // From height 10 with f.y = -0.5 that is 20 units along the ray. The -0.05 limit keeps
  // near-level views from dividing by almost zero; they use the point 12 units ahead.
  if (f.y < -0.05f) focus = I.eye + f * std::min(60.f, -I.eye.y / f.y);
  const float d = std::max(1.f, light._shadowDistance);
  // Snap the focus to shadow texels so edges do not crawl as the camera moves.
  const float texel = 2 * d / kShadowSize;
  // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
  // light takes z instead of y.
  const Vec3 up = std::fabs(I.lightDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // This first view is anchored at the origin and depends on the light alone, so its texel grid
  // stays put while the camera moves. The focus is rounded down on that grid (x = 1.0 becomes 25 *
  // 0.0390625 = 0.9766), then taken back to world space to build the real view.
  Mat4 view = glm::lookAt(Vec3(0) - I.lightDir, Vec3(0), up);
  Vec3 fl = Vec3(view * Vec4(focus, 1));
  fl.x = std::floor(fl.x / texel) * texel;
  fl.y = std::floor(fl.y / texel) * texel;
  const Vec3 snapped = Vec3(glm::inverse(view) * Vec4(fl, 1));
  view = glm::lookAt(snapped - I.lightDir * 80.f, snapped, up);
  // The eye sits 80 units before the focus, so the depth range of 1 to 200 reaches 79 units
  // towards the light and 120 beyond the focus. Casters wholly outside it are left out below.
  I.lightVP = glm::ortho(-d, d, -d, d, 1.f, 200.f) * view;

  glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  // Without culling, open or one-sided meshes cast shadows whichever way they face.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the light, more on steep faces. With the shader's bias this
  // keeps surfaces from shadowing themselves. It is turned off again below so that the later
  // passes keep their true depth.
  glPolygonOffset(2.f, 4.f);
  glUseProgram(I.depthProg);
  glUniformMatrix4fv(I.depthLightVP, 1, GL_FALSE, &I.lightVP[0][0]);
  std::vector<const MeshDraw*> casters;
  for (const MeshDraw* m : opaque)
    if (m->castShadows && InView(m->box, I.lightVP)) casters.push_back(m);
  stats_.shadowCasters = static_cast<int>(casters.size());
  DrawMeshes(casters, false);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Sets everything the mesh shader needs apart from the per-batch flags. TransparentPass calls it
// again for each mesh because a sprite in between changes both the program and the texture on unit
// 0.
void GLRenderer::UseLitProgram(const Light* light) {
  auto& I = *impl_;
  glUseProgram(I.meshProg);
  const Color lc = light ? light->_color : Color(1, 1, 1, 1);
  const float li = light ? light->_intensity : 1.f;
  const Color amb = light ? light->_ambient : Color(0.6f, 0.6f, 0.65f, 1);
  // A white light of intensity 1 adds 0.55 and an ambient of 0.5 adds 0.4, so a white face square
  // to the light comes out at 0.95.
  const Vec3 lcol = Vec3(lc.r, lc.g, lc.b) * li * 0.55f;
  const Vec3 acol = Vec3(amb.r, amb.g, amb.b) * 0.8f;
  glUniform3fv(I.mu.lightDir, 1, &I.lightDir[0]);
  glUniform3fv(I.mu.lightColor, 1, &lcol[0]);
  glUniform3fv(I.mu.ambient, 1, &acol[0]);
  glUniform1f(I.mu.strength, light ? light->_shadowStrength : 0.f);
  glUniformMatrix4fv(I.mu.lightVP, 1, GL_FALSE, &I.lightVP[0][0]);
  glUniformMatrix4fv(I.mu.vp, 1, GL_FALSE, &I.vp[0][0]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, I.shadowTex);
  glUniform1i(I.mu.shadow, 0);
  // Meshes without vertex colours read this.
  glVertexAttrib4f(kColorAttrib, 1, 1, 1, 1);
}

void GLRenderer::OpaquePass(std::vector<const MeshDraw*>& opaque) {
  auto& I = *impl_;
  // Our view flips Z, which turns front faces clockwise on screen.
  glFrontFace(GL_CW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  UseLitProgram(I.light);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  std::vector<const MeshDraw*> visible;
  for (const MeshDraw* d : opaque)
    if (InView(d->box, I.vp)) visible.push_back(d);
  stats_.meshes = static_cast<int>(visible.size());
  DrawMeshes(visible, true);
}

// See-through meshes and ground sprites back to front, without writing depth.
void GLRenderer::TransparentPass(const DrawList& list) {
  auto& I = *impl_;
  std::vector<TransparentItem> items;
  // Meshes are placed by their origin, the translation column of the matrix, so large or
  // interlocking ones are ordered only roughly.
  for (const MeshDraw& d : list.meshes)
    if (d.transparent) items.push_back({&d, nullptr, glm::length(Vec3(d.model[3]) - I.eye)});
  for (const SpriteDraw& s : list.sprites)
    // Sorting order first, then distance, so markings drawn over markings stay put.
    items.push_back({nullptr, &s, glm::length(Vec3(s.model[3]) - I.eye) - 1000.f * static_cast<float>(s.sortingOrder)});
  // The stable sort keeps equal keys in list order, so they do not swap from frame to frame.
  std::stable_sort(items.begin(), items.end(),
                   [](const TransparentItem& a, const TransparentItem& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target stays opaque: 0.5 over 1 gives 0.5 + 0.5 = 1,
  // where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // See-through things show both sides. The depth test stays on from OpaquePass, so solid meshes
  // still hide them.
  glDisable(GL_CULL_FACE);
  for (const TransparentItem& t : items) {
    if (t.mesh) {
      if (!InView(t.mesh->box, I.vp)) continue;
      UseLitProgram(I.light);
      // One mesh per call, since batching equal meshes would break the back-to-front order.
      std::vector<const MeshDraw*> one{t.mesh};
      DrawMeshes(one, true, false);
      ++stats_.transparent;
    } else {
      const SpriteDraw& s = *t.sprite;
      const float hw = s.size.x * 0.5f, hh = s.size.y * 0.5f;
      const Vec4 c{s.color.r, s.color.g, s.color.b, s.color.a};
      // The quad lies flat in its local xz plane, with size.y measured along z. The picture's
      // first row (v = 0) is at the +z edge.
      std::vector<UIVertex> v = {{{-hw, 0, -hh}, {0, 1}, c}, {{hw, 0, -hh}, {1, 1}, c}, {{hw, 0, hh}, {1, 0}, c},
                                 {{-hw, 0, hh}, {0, 0}, c}};
      std::vector<uint32_t> idx = {0, 1, 2, 0, 2, 3};
      glUseProgram(I.quadProg);
      const Mat4 mvp = I.vp * s.model;
      glUniformMatrix4fv(I.quadMvp, 1, GL_FALSE, &mvp[0][0]);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, I.TextureOf(s.sprite));
      glUniform1i(I.quadTex, 0);
      I.Stream(v, idx);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
      ++stats_.sprites;
    }
  }
}

// Particles: camera-facing quads, one call per picture.
void GLRenderer::ParticlePass(const DrawList& list, const Camera& cam) {
  auto& I = *impl_;
  const Vec3 right = cam.transform()->right(), upv = cam.transform()->up();
  // Blending, the depth test and the closed depth mask are still those of TransparentPass. Corners
  // are built in world space below, so the matrix is the view's alone.
  glUseProgram(I.quadProg);
  glUniformMatrix4fv(I.quadMvp, 1, GL_FALSE, &I.vp[0][0]);
  glUniform1i(I.quadTex, 0);
  std::vector<UIVertex> v;
  std::vector<uint32_t> idx;
  for (const ParticleBatch& batch : list.particles) {
    if (batch.particles.empty()) continue;
    v.clear();
    idx.clear();
    for (const ParticleQuad& p : batch.particles) {
      const Vec4 cv{p.color.r, p.color.g, p.color.b, p.color.a};
      const float h = p.size * 0.5f;
      // Index of this quad's first corner: the second particle starts at 4 and uses 4, 5, 6 and 4,
      // 6, 7.
      const uint32_t b = static_cast<uint32_t>(v.size());
      v.push_back({p.position + (-right - upv) * h, {0, 1}, cv});
      v.push_back({p.position + (right - upv) * h, {1, 1}, cv});
      v.push_back({p.position + (right + upv) * h, {1, 0}, cv});
      v.push_back({p.position + (-right + upv) * h, {0, 0}, cv});
      idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
      ++stats_.particles;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, I.TextureOf(batch.sprite ? batch.sprite : &I.particleSprite));
    I.Stream(v, idx);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
  }
}

// The UI: world-space canvases in the camera's view, screen-space ones in pixels.
void GLRenderer::UIPass(const DrawList& list, int width, int height) {
  auto& I = *impl_;
  // Without depth testing the order of the lists and their commands decides what is on top, and
  // world-space canvases show through meshes.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(I.quadProg);
  glUniform1i(I.quadTex, 0);
  // One unit is one pixel, with the origin at the bottom left and y up.
  const Mat4 ortho = glm::ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height), -1.f, 1.f);
  for (const UIDrawList& l : list.ui) {
    const Mat4& m = l.world ? I.vp : ortho;
    glUniformMatrix4fv(I.quadMvp, 1, GL_FALSE, &m[0][0]);
    // Each list is uploaded once and its commands draw ranges of it. The last argument of the draw
    // is a byte offset: firstIndex 6 means 24.
    I.Stream(l.vertices, l.indices);
    for (const UIDrawCommand& c : l.commands) {
      glActiveTexture(GL_TEXTURE0);
      // Font commands fall back to white while no atlas has been uploaded.
      glBindTexture(GL_TEXTURE_2D, c.font ? (I.font ? I.font : I.white) : I.TextureOf(c.sprite));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
      stats_.uiTriangles += static_cast<int>(c.indexCount / 3);
    }
  }
}

// Debug lines over everything, in world space.
void GLRenderer::DebugPass(const DrawList& list) {
  auto& I = *impl_;
  if (list.lines.empty()) return;
  std::vector<UIVertex> v;
  std::vector<uint32_t> idx;
  for (const DebugLine& l : list.lines) {
    const uint32_t b = static_cast<uint32_t>(v.size());
    v.push_back({l.from, {0, 0}, l.color});
    v.push_back({l.to, {0, 0}, l.color});
    idx.insert(idx.end(), {b, b + 1});
  }
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glUseProgram(I.quadProg);
  // UIPass may have left the pixel projection in this uniform, so the camera's matrix is set
  // again.
  glUniformMatrix4fv(I.quadMvp, 1, GL_FALSE, &I.vp[0][0]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, I.white);
  glUniform1i(I.quadTex, 0);
  I.Stream(v, idx);
  glDrawElements(GL_LINES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
  stats_.debugLines = static_cast<int>(list.lines.size());
}

void GLRenderer::BlitToWindow() {
  auto& I = *impl_;
  if (!I.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, I.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Source and destination have the same size, so pixels are copied one to one without scaling.
  glBlitFramebuffer(0, 0, I.fboW, I.fboH, 0, 0, I.fboW, I.fboH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
}

bool GLRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  auto& I = *impl_;
  // Before the first Draw there is no target, and the outputs are left untouched.
  if (!I.fbo) return false;
  w = I.fboW;
  h = I.fboH;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, I.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows run bottom-up.
  rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  // With h = 3, output row 0 comes from raw row 2.
  for (int y = 0; y < h; ++y) std::copy_n(&raw[static_cast<size_t>(h - 1 - y) * row], row, &rgba[static_cast<size_t>(y) * row]);
  // Alpha is forced to opaque, so whatever blending or the overlay left there does not make the
  // picture see-through.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

// Reads back the frame before writing, so it waits for the GPU to finish it. When the file cannot
// be written, `error` is left to WritePng.
bool GLRenderer::WriteScreenshot(const std::string& file, std::string& error) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!ReadPixels(px, w, h)) {
    error = "no frame has been drawn";
    return false;
  }
  return WritePng(file, w, h, px.data(), error);
}

}  // namespace platform
