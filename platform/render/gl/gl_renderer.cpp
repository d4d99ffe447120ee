#include "platform/render/gl/gl_renderer.h"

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

constexpr int kShadowSize = 2048;
// Receivers' tops shaded by flattened casters, at most. The planar pass gives each height (the
// ground's and the tops') a stencil value of its own, of which there are 255.
constexpr size_t kMaxTops = 200;
// Tops smaller than this (m²) look the map up with the rest of their box.
constexpr float kMinTopArea = 0.25f;
// A flattened shadow is drawn once for each of at most this many rectangles of a plane that it
// can show on; past them, once over a rectangle around them all.
constexpr size_t kMaxPieces = 4;
// The plane's area (m²) that covers must hide of a flattened shadow's reach for it to be drawn
// in pieces.
constexpr float kMinCoveredArea = 1.f;

const char* kMeshVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in mat3 iNormal;
layout(location = 10) in vec4 aColor;
#ifdef REGION
// The part of the receiver that a shadow can reach; the rest of it is drawn without the lookup.
layout(location = 11) in vec3 iLo;
layout(location = 12) in vec3 iHi;
uniform vec3 uLightDir;
#endif
uniform mat4 uVP;
uniform mat4 uLightVP;
out vec3 vNormal;
out vec4 vLight;
out vec4 vColor;
#ifdef VERTEX_LIT
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
void main() {
  vec4 world = iModel * vec4(aPos, 1.0);
  vNormal = iNormal * aNormal;
  vLight = uLightVP * world;
  vColor = iColor * aColor;
#ifdef VERTEX_LIT
  // A level flat surface has one normal: its light is the same at every vertex and pixel.
  float ndl = max(dot(normalize(vNormal), -uLightDir), 0.0);
  vColor.rgb *= uAmbient + uLightColor * ndl;
#endif
#ifdef REGION
  gl_ClipDistance[0] = world.x - iLo.x;
  gl_ClipDistance[1] = iHi.x - world.x;
  gl_ClipDistance[2] = world.y - iLo.y;
  gl_ClipDistance[3] = iHi.y - world.y;
  gl_ClipDistance[4] = world.z - iLo.z;
  gl_ClipDistance[5] = iHi.z - world.z;
  // Facing away from the light, a surface shows no shadow: the first drawing of it stands.
  gl_ClipDistance[6] = dot(vNormal, -uLightDir);
#endif
  gl_Position = uVP * world;
}
)";

// The lit fragment shader, compiled once per variant (SHADOWS, UNLIT defined or not): software
// GL runs both sides of a branch, so per-draw switches are separate programs, not uniforms.
const char* kMeshFS = R"(
in vec3 vNormal;
in vec4 vLight;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform sampler2DShadow uShadow;
uniform vec4 uShadowRect;
out vec4 fragColor;
#ifdef SHADOWS
float Visibility(vec3 n) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= uShadowRect.x || p.x >= uShadowRect.z || p.y <= uShadowRect.y || p.y >= uShadowRect.w || p.z >= 1.0)
    return 1.0;
  float bias = 0.0015 + 0.002 * (1.0 - max(dot(n, -uLightDir), 0.0));
  // One filtered tap: the depth comparison's bilinear blend of four texels softens the edge.
  return texture(uShadow, vec3(p.xy, p.z - bias));
}
#endif
void main() {
#if defined(UNLIT) || defined(VERTEX_LIT)
  fragColor = vColor;
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, -uLightDir), 0.0);
#ifdef SHADOWS
  float vis = 1.0 - uShadowStrength * (1.0 - Visibility(n)) * step(0.001, ndl);
#else
  float vis = 1.0;
#endif
  vec3 light = uAmbient + uLightColor * ndl * vis;
  fragColor = vec4(vColor.rgb * light, vColor.a);
#endif
}
)";

// Lit program variants by lighting flags (LitFlags): 0 lit, 1 lit with shadows, 2 unlit,
// 3 lit per vertex (level flat surfaces, whose light is one value), 4 lit with shadows inside
// each instance's box alone.
constexpr int kLitVariants = 5;
constexpr int kRegionVariant = 4;
const char* kVariantDefines[kLitVariants] = {"#version 330 core\n", "#version 330 core\n#define SHADOWS 1\n",
                                             "#version 330 core\n#define UNLIT 1\n",
                                             "#version 330 core\n#define VERTEX_LIT 1\n",
                                             "#version 330 core\n#define SHADOWS 1\n#define REGION 1\n"};

const char* kDepthVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * iModel * vec4(aPos, 1.0); }
)";
const char* kDepthFS = R"(#version 330 core
void main() {}
)";

// Shadows on a flat, level receiver (the ground): the casters flattened onto its plane along the
// light, multiplying what is drawn there by the shadow's share of the light. The same result as
// the shadow map's lookup (with a hard edge), at a fraction of its per-pixel cost.
const char* kPlanarVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
uniform mat4 uVP;
uniform vec3 uLightDir;
uniform float uPlaneY;
uniform float uClipY;
// The receiver's top (x0, z0, x1, z1) that the shadow is kept to; the ground's is boundless.
uniform vec4 uRect;
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  // What lies below the plane (or within the map's depth bias above it) shadows nothing on it.
  gl_ClipDistance[0] = w.y - uClipY;
  w.xyz += uLightDir * ((uPlaneY - w.y) / uLightDir.y);
  gl_ClipDistance[1] = w.x - uRect.x;
  gl_ClipDistance[2] = uRect.z - w.x;
  gl_ClipDistance[3] = w.z - uRect.y;
  gl_ClipDistance[4] = uRect.w - w.z;
  gl_Position = uVP * w;
}
)";
const char* kPlanarFS = R"(#version 330 core
uniform vec3 uFactor;
out vec4 fragColor;
void main() { fragColor = vec4(uFactor, 1.0); }
)";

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

struct GPUMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint64_t version = 0;
  GLsizei count = 0;
  int64_t lastUsed = 0;
};

// Per-instance data of the mesh shader: model matrix, colour, normal matrix, and the world box
// that the shadow lookup is kept to.
struct Instance {
  float model[16];
  float color[4];
  float normal[9];
  float lo[3], hi[3];
};
constexpr GLsizei kInstanceStride = sizeof(Instance);

struct GPUTexture {
  GLuint id = 0;
  uint64_t version = ~0ull;
  int64_t lastUsed = 0;
};

// False when the box lies wholly outside one side of the clip volume of `vp`.
bool InView(const Bounds& b, const Mat4& vp) {
  int outside[6] = {0, 0, 0, 0, 0, 0};
  const Vec3 lo = b.min(), hi = b.max();
  for (int i = 0; i < 8; ++i) {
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

// Texels of the shadow texture, [x0, x1) x [y0, y1).
struct ShadowRect {
  int x0, y0, x1, y1;
};

// A caster as the shadow map last drew it, and the texels it covers.
struct ShadowCaster {
  int32_t id = 0, meshId = 0;
  uint64_t version = 0;
  Mat4 model{1};
  ShadowRect rect{};
};

// One of the two shadow maps, and what it was drawn from: the part in use, the light's matrix,
// every caster as drawn, and the frame those were taken in.
struct ShadowMap {
  GLuint tex = 0, fbo = 0;
  std::vector<float> head;
  std::vector<ShadowCaster> casters;  // by id
  bool valid = false;
  int64_t frame = -1;
  Mat4 lightVP{1};
  Vec4 rect{0, 0, 1, 1};  // u0, v0, u1, v1
};

// One see-through thing: a mesh or a ground sprite, drawn back to front.
struct TransparentItem {
  const MeshDraw* mesh;
  const SpriteDraw* sprite;
  float distance;
};

}  // namespace

struct GLRenderer::Impl {
  GLuint meshProg[kLitVariants] = {}, depthProg = 0, quadProg = 0;
  // Two maps in turn: a frame draws one while looking up the one drawn the frame before, as the
  // software GL stalls a frame that looks up a texture it has just drawn.
  ShadowMap maps[2];
  int lastMap = 0;  // the one drawn most recently
  GLuint shadowTex = 0;  // the one this frame looks up
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  int fboW = 0, fboH = 0;
  GLuint white = 0, font = 0;
  // Screen UI samples its sprites without mipmaps: drawn at about their size or larger, the
  // mip levels change nothing there, and their lookup (two levels a pixel) is most of the
  // software GL's cost of a panel.
  GLuint uiSampler = 0;
  const uint8_t* fontPixels = nullptr;  // the atlas the font texture was made from
  GLuint streamVao = 0, streamVbo = 0, streamIbo = 0;
  std::unordered_map<const Mesh*, GPUMesh> meshes;
  std::unordered_map<const Sprite*, GPUTexture> textures;
  int64_t frame = 0;
  Sprite particleSprite{SpriteShape::Circle, 64};
  // Uniform locations.
  struct {
    GLint vp, lightVP, lightDir, lightColor, ambient, strength, shadow, shadowRect;
  } mu[kLitVariants]{};
  GLint depthLightVP = -1, quadMvp = -1, quadTex = -1;
  GLuint planarProg = 0;
  GLint planarVP = -1, planarLight = -1, planarY = -1, planarClipY = -1, planarFactor = -1, planarRect = -1;
  // Opaque receivers whose shadows come from flattened casters, by index in the list's meshes.
  std::vector<char> flat;
  const MeshDraw* flatBase = nullptr;
  // Casters drawn into the map or flattened onto a plane this frame, the same way.
  std::vector<char> casterMark;
  void MarkCaster(const MeshDraw* d) {
    const size_t i = static_cast<size_t>(d - flatBase);
    if (flatBase && d >= flatBase && i < casterMark.size()) casterMark[i] = 1;
  }
  // Receivers that look the shadow map up, the same way: 1 all over, 2 only inside their
  // `region` (drawn a second time there, see OpaquePass).
  std::vector<char> lookup;
  std::vector<Bounds> region;
  const MeshDraw* lookupBase = nullptr;
  char Lookup(const MeshDraw* d) const {
    const size_t i = static_cast<size_t>(d - lookupBase);
    return lookupBase && d >= lookupBase && i < lookup.size() ? lookup[i] : 0;
  }
  bool LooksUp(const MeshDraw* d) const { return Lookup(d) == 1; }
  // Receivers whose level top takes its shadows from the planar pass, like the ground, and
  // only their sides from the map: a top is most of what a box shows from above, and the
  // lookup costs the software GL several times what flattened casters do.
  struct Top {
    float y = 0;
    Vec4 rect{0};  // x0, z0, x1, z1
    std::vector<const MeshDraw*> casters;
  };
  std::vector<Top> tops;
  // The box's top face when it is all of the top of its world box (a convex mesh with the
  // box's four upper corners among its vertices), in `rect`.
  // The corners of its box that a small convex opaque mesh has a vertex at, a bit each (bit
  // x + 2y + 4z, 1 at the box's max on that axis); 0 for any other mesh.
  static int BoxCorners(const MeshDraw& d) {
    const auto& v = d.mesh->vertices();
    if (!d.convex || d.transparent || v.size() > 64) return 0;
    const Vec3 lo = d.box.min(), hi = d.box.max();
    const float tol = 1e-4f + 1e-4f * glm::length(d.box.size());
    int corners = 0;
    for (const Vec3& p : v) {
      const Vec3 w = Vec3(d.model * Vec4(p, 1));
      int bit = 0;
      bool corner = true;
      for (int a = 0; a < 3 && corner; ++a) {
        if (std::fabs(w[a] - hi[a]) <= tol) {
          bit |= 1 << a;
        } else if (std::fabs(w[a] - lo[a]) > tol) {
          corner = false;
        }
      }
      if (corner) corners |= 1 << bit;
    }
    return corners;
  }
  // A lit convex mesh with its box's four top corners has that whole rectangle for a level top.
  static bool LevelTop(const MeshDraw& d, Vec4& rect) {
    constexpr int kTop = 0b11001100;  // the corners at the box's max y
    const Vec3 lo = d.box.min(), hi = d.box.max();
    rect = Vec4(lo.x, lo.z, hi.x, hi.z);
    return !d.unlit && hi.x > lo.x && hi.z > lo.z && (BoxCorners(d) & kTop) == kTop;
  }
  // A convex mesh with a vertex at each of its box's eight corners is that box: solid, it hides
  // whatever lies inside it from an eye outside.
  static bool FillsBox(const MeshDraw& d) {
    const Vec3 lo = d.box.min(), hi = d.box.max();
    return hi.x > lo.x && hi.y > lo.y && hi.z > lo.z && BoxCorners(d) == 255;
  }
  bool regionPass = false;
  // Meshes whose every triangle has one normal at its three corners (boxes): their light is
  // one value per face, the same per vertex as per pixel. By mesh, found again every frame (a
  // mesh let go and another made at its address must not inherit the answer).
  std::unordered_map<const Mesh*, std::pair<int64_t, bool>> faceted;
  bool Faceted(const Mesh& m) {
    auto& f = faceted[&m];
    if (f.first == frame) return f.second;
    const auto& n = m.normals();
    const auto& t = m.triangles();
    bool flat = n.size() == m.vertices().size();
    for (size_t i = 0; flat && i + 2 < t.size(); i += 3) flat = n[t[i]] == n[t[i + 1]] && n[t[i]] == n[t[i + 2]];
    f = {frame, flat};
    return flat;
  }
  bool IsFlat(const MeshDraw* d) const {
    const size_t i = static_cast<size_t>(d - flatBase);
    return flatBase && d >= flatBase && i < flat.size() && flat[i];
  }
  GLuint instanceVbo = 0;
  std::vector<Instance> instances;
  DrawList list;
  // This frame's view.
  Mat4 vp{1}, lightVP{1};
  Vec3 eye{0}, lightDir{0, -1, 0};
  bool shadows = false;
  const Light* light = nullptr;
  // The part of the looked-up shadow texture in use (u0, v0, u1, v1).
  Vec4 shadowRect{0, 0, 1, 1};
  std::vector<float> shadowHeadNext;
  std::vector<ShadowCaster> shadowCastersNext;

  ~Impl() {
    for (auto& [_, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [_, t] : textures) glDeleteTextures(1, &t.id);
    GLuint tex[] = {maps[0].tex, maps[1].tex, white, font};
    glDeleteTextures(4, tex);
    GLuint fbs[] = {maps[0].fbo, maps[1].fbo, fbo};
    glDeleteFramebuffers(3, fbs);
    GLuint rbs[] = {colorRb, depthRb};
    glDeleteRenderbuffers(2, rbs);
    glDeleteVertexArrays(1, &streamVao);
    GLuint bufs[] = {streamVbo, streamIbo, instanceVbo};
    glDeleteBuffers(3, bufs);
    for (GLuint p : meshProg) glDeleteProgram(p);
    glDeleteProgram(depthProg);
    glDeleteProgram(planarProg);
    glDeleteProgram(quadProg);
    glDeleteSamplers(1, &uiSampler);
  }

  GLuint MakeTexture(int w, int h, const uint8_t* rgba, bool smooth) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
  }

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
    const bool colored = !c.empty() && c.size() == v.size();
    const GLsizei stride = (colored ? 10 : 6) * sizeof(float);
    std::vector<float> data;
    data.reserve(m.vertexCount() * (colored ? 10 : 6));
    for (size_t i = 0; i < v.size(); ++i) {
      const Vec3 nn = i < n.size() ? n[i] : Vec3(0, 1, 0);
      data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z});
      if (colored) data.insert(data.end(), {c[i].r, c[i].g, c[i].b, c[i].a});
    }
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
      glDisableVertexAttribArray(kColorAttrib);
    }
    for (GLuint a = 2; a <= 12; ++a) {
      if (a == kColorAttrib) continue;
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    g.count = static_cast<GLsizei>(m.triangles().size());
    g.version = m.version();
    return g;
  }

  // Points the mesh's instance attributes at `first` in the instance buffer.
  void BindInstances(const GPUMesh& g, size_t first) {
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
    glVertexAttribPointer(11, 3, GL_FLOAT, GL_FALSE, kInstanceStride, reinterpret_cast<void*>(base + offsetof(Instance, lo)));
    glVertexAttribPointer(12, 3, GL_FLOAT, GL_FALSE, kInstanceStride, reinterpret_cast<void*>(base + offsetof(Instance, hi)));
  }

  void UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);
  }

  void Stream(const std::vector<UIVertex>& v, const std::vector<uint32_t>& idx) {
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(UIVertex)), v.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STREAM_DRAW);
  }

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
    // Stencil keeps overlapping flattened casters from darkening a pixel twice.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    fboW = w;
    fboH = h;
  }

  void Purge() {
    // Meshes and pictures not drawn for a while are let go (runtime meshes come and go).
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (frame - it->second.lastUsed > 120) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(faceted, [this](const auto& f) { return frame - f.second.first > 120; });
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
GLRenderer::~GLRenderer() = default;

bool GLRenderer::Init(std::string& error) {
  auto& I = *impl_;
  for (int v = 0; v < kLitVariants; ++v) {
    const std::string vs = std::string(kVariantDefines[v]) + kMeshVS;
    const std::string fs = std::string(kVariantDefines[v]) + kMeshFS;
    I.meshProg[v] = Program(vs.c_str(), fs.c_str(), error);
    if (!I.meshProg[v]) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(I.meshProg[v], n); };
    I.mu[v] = {u("uVP"),      u("uLightVP"),        u("uLightDir"), u("uLightColor"),
               u("uAmbient"), u("uShadowStrength"), u("uShadow"),   u("uShadowRect")};
  }
  I.depthProg = Program(kDepthVS, kDepthFS, error);
  if (!I.depthProg) return false;
  I.quadProg = Program(kQuadVS, kQuadFS, error);
  if (!I.quadProg) return false;
  I.depthLightVP = glGetUniformLocation(I.depthProg, "uLightVP");
  I.planarProg = Program(kPlanarVS, kPlanarFS, error);
  if (!I.planarProg) return false;
  I.planarVP = glGetUniformLocation(I.planarProg, "uVP");
  I.planarLight = glGetUniformLocation(I.planarProg, "uLightDir");
  I.planarY = glGetUniformLocation(I.planarProg, "uPlaneY");
  I.planarClipY = glGetUniformLocation(I.planarProg, "uClipY");
  I.planarFactor = glGetUniformLocation(I.planarProg, "uFactor");
  I.planarRect = glGetUniformLocation(I.planarProg, "uRect");
  glGenBuffers(1, &I.instanceVbo);
  I.quadMvp = glGetUniformLocation(I.quadProg, "uMVP");
  I.quadTex = glGetUniformLocation(I.quadProg, "uTex");
  glGenSamplers(1, &I.uiSampler);
  glSamplerParameteri(I.uiSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(I.uiSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(I.uiSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(I.uiSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  for (ShadowMap& m : I.maps) {
    glGenTextures(1, &m.tex);
    glBindTexture(GL_TEXTURE_2D, m.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "the shadow map framebuffer is incomplete";
      return false;
    }
  }
  I.shadowTex = I.maps[0].tex;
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
  if (glGetError() != GL_NO_ERROR) {
    error = "OpenGL reported an error while setting up";
    return false;
  }
  return true;
}

namespace {

// The lit program variant of a mesh: 0 lit, 1 lit with shadows, 2 unlit.
int LitFlags(const MeshDraw& d, bool shadowsOn) {
  if (d.unlit) return 2;
  return shadowsOn && d.receiveShadows ? 1 : 0;
}

}  // namespace

// Items sharing a mesh (and lighting flags) go out in one instanced call each. Sorted by
// flags, mesh id and object id, the order is the same in every run.
void GLRenderer::DrawMeshes(std::vector<const MeshDraw*>& items, bool lit, bool sort) {
  auto& I = *impl_;
  if (items.empty()) return;
  const bool shadowsOn = I.shadows;
  auto flags = [&I, lit, shadowsOn, sort](const MeshDraw* d) {
    if (!lit) return 0;
    if (I.regionPass) return kRegionVariant;
    // Flat receivers of the opaque pass take their shadows from the planar pass.
    if (sort && I.IsFlat(d)) return d->unlit ? 2 : 3;
    const int f = LitFlags(*d, shadowsOn && I.LooksUp(d));
    // Opaque faceted meshes without the shadow lookup are lit per vertex (back faces are culled,
    // so the per-pixel turn of the normal never applies).
    return f == 0 && sort && I.Faceted(*d->mesh) ? 3 : f;
  };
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
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.model)));
    std::memcpy(in.normal, &nm[0][0], sizeof in.normal);
    if (I.regionPass) {
      const Bounds& r = I.region[static_cast<size_t>(&d - I.lookupBase)];
      const Vec3 lo = r.min(), hi = r.max();
      std::memcpy(in.lo, &lo[0], sizeof in.lo);
      std::memcpy(in.hi, &hi[0], sizeof in.hi);
    }
  }
  I.UploadInstances();
  // Casting a shadow, a mesh draws what casts it in its place.
  auto drawn = [lit](const MeshDraw* d) { return lit ? d->mesh : d->caster(); };
  for (size_t i = 0; i < items.size();) {
    size_t j = i + 1;
    while (j < items.size() && drawn(items[j]) == drawn(items[i]) && flags(items[j]) == flags(items[i])) ++j;
    auto& g = I.Upload(*drawn(items[i]));
    I.BindInstances(g, i);
    if (lit) glUseProgram(I.meshProg[flags(items[i])]);
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
    i = j;
  }
}

void GLRenderer::Render(World& world, int width, int height) {
  FrameStats::Scope cost(FrameSystem::Rendering);
  Camera* cam = Camera::main();
  if (cam) cam->SetPixelSize(std::max(1, width), std::max(1, height));
  CollectDrawList(world, cam, impl_->list);
  Draw(impl_->list, cam, width, height);
}

void GLRenderer::Draw(const DrawList& list, const Camera* cam, int width, int height) {
  auto& I = *impl_;
  ++I.frame;
  stats_ = Stats{};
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
  I.shadows = light && light->_shadows && cam;
  I.lightVP = Mat4(1);
  I.lookup.clear();
  I.lookupBase = nullptr;
  I.tops.clear();

  std::vector<const MeshDraw*> opaque;
  for (const MeshDraw& d : list.meshes)
    if (!d.transparent) opaque.push_back(&d);
  FindFlatReceivers(list);

  if (I.shadows) ShadowPass(list, *cam, *light);

  glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
  glViewport(0, 0, width, height);
  const Color bg = cam ? cam->_background : Color(0.55f, 0.78f, 0.95f, 1);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glStencilMask(0xff);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  if (cam) {
    OpaquePass(opaque);
    if (I.shadows) PlanarShadowPass(list, *light);
    TransparentPass(list);
    ParticlePass(list, *cam);
  }
  stats_.shadowCasters = static_cast<int>(std::count(I.casterMark.begin(), I.casterMark.end(), 1));
  UIPass(list, width, height);
  if (cam) DebugPass(list);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  if (overlay) overlay();
  glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
  if (I.frame % 60 == 0) I.Purge();
  // The lines were for this frame.
  DebugDraw::Clear();
}

// The shadow map: the square of `_shadowDistance` around where the camera looks, cut down to
// the part of it the camera sees (same texel grid and size, fewer texels to fill and clear),
// and drawn again only when that part or a caster in it changed.
void GLRenderer::ShadowPass(const DrawList& list, const Camera& cam, const Light& light) {
  auto& I = *impl_;
  const Vec3 f = cam.transform()->forward();
  Vec3 focus = I.eye + f * 12.f;
  if (f.y < -0.05f) focus = I.eye + f * std::min(60.f, -I.eye.y / f.y);
  const float d = std::max(1.f, light._shadowDistance);
  // Snap to shadow texels so edges do not crawl as the camera moves.
  const float texel = 2 * d / kShadowSize;
  const Vec3 up = std::fabs(I.lightDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view0 = glm::lookAt(Vec3(0) - I.lightDir, Vec3(0), up);
  Vec3 fl = Vec3(view0 * Vec4(focus, 1));
  fl.x = std::floor(fl.x / texel) * texel;
  fl.y = std::floor(fl.y / texel) * texel;
  // Depth in whole units: a camera drifting by a hair keeps the very same matrix, so the map
  // drawn for it still holds.
  fl.z = std::floor(fl.z);
  // The light's eye 80 units back along its view axis from the snapped focus.
  const Mat4 view = glm::translate(Mat4(1), -(fl + Vec3(0, 0, 80))) * view0;

  // Receivers a shadow from the map can reach: lit, in view, not flat (the planar pass shades
  // those), and inside the box that a caster sweeps along the light, the caster itself aside
  // when it is convex (a convex shape never shadows its own lit side). Only they look up the
  // map, and the map covers only them.
  const bool fromAbove = I.lightDir.y < -0.05f;
  const size_t n = list.meshes.size();
  std::vector<size_t> receivers, casterIdx;
  float floor = 1e30f;
  for (size_t i = 0; i < n; ++i) {
    const MeshDraw& m = list.meshes[i];
    if (m.receiveShadows && !m.unlit && !I.IsFlat(&m) && InView(m.box, I.vp)) {
      receivers.push_back(i);
      floor = std::min(floor, m.box.min().y);
    }
  }
  std::vector<Bounds> swept;
  for (size_t i = 0; i < n; ++i) {
    const MeshDraw& m = list.meshes[i];
    if (m.transparent || !m.castShadows) continue;
    // With the light from above, a caster no higher than the lowest receiver shadows nothing.
    if (fromAbove && m.box.max().y <= floor + 1e-3f) continue;
    casterIdx.push_back(i);
    Bounds s = m.box;
    if (fromAbove) {
      const float t = std::max(0.f, (m.box.max().y - floor) / -I.lightDir.y);
      s.Encapsulate(Bounds(m.box.center + I.lightDir * t, m.box.size()));
    }
    swept.push_back(s);
  }
  auto overlap = [](const Bounds& a, const Bounds& b) {
    const Vec3 alo = a.min(), ahi = a.max(), blo = b.min(), bhi = b.max();
    return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z && blo.z <= ahi.z;
  };
  I.lookup.assign(n, 0);
  I.region.assign(n, Bounds{});
  I.lookupBase = n ? list.meshes.data() : nullptr;
  // Filtered taps and the caster's own edge reach a little past its swept box.
  const Vec3 margin(4 * d / kShadowSize + 0.01f);
  auto meet = [](const Bounds& a, const Bounds& b, Bounds& out) {
    const Vec3 lo = glm::max(a.min(), b.min()), hi = glm::min(a.max(), b.max());
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
    out.SetMinMax(lo, hi);
    return true;
  };
  Vec2 lo(1e30f), hi(-1e30f);
  for (size_t r : receivers) {
    const MeshDraw& m = list.meshes[r];
    bool reached = !fromAbove;
    Bounds reach;
    for (size_t k = 0; k < casterIdx.size() && fromAbove; ++k) {
      if ((casterIdx[k] == r && m.convex) || !overlap(swept[k], m.box)) continue;
      Bounds part;
      if (!meet(Bounds(swept[k].center, swept[k].size() + 2.f * margin), m.box, part)) continue;
      if (reached) {
        reach.Encapsulate(part);
      } else {
        reach = part;
      }
      reached = true;
    }
    if (!reached) continue;
    // An opaque receiver that a shadow reaches only in part looks the map up only there.
    const bool whole = !fromAbove || m.transparent || glm::all(glm::greaterThanEqual(reach.size(), 0.6f * m.box.size()));
    I.lookup[r] = whole ? 1 : 2;
    I.region[r] = Bounds(reach.center, reach.size() + 2.f * margin);
    Vec4 rect;
    const float top = m.box.max().y;
    // Small tops (a foot, a hand) stay with the map: a pass of their own would cost more than
    // their few pixels.
    if (fromAbove && I.eye.y > top && I.tops.size() < kMaxTops && Impl::LevelTop(m, rect) &&
        (rect.z - rect.x) * (rect.w - rect.y) >= kMinTopArea) {
      // The casters whose sweep reaches the top, the box itself aside (convex, it cannot
      // shadow its own top); the rest of the box (its sides) looks the map up below the top.
      Impl::Top t;
      t.y = top;
      t.rect = rect;
      const Bounds topBox(Vec3((rect.x + rect.z) / 2, top, (rect.y + rect.w) / 2),
                          Vec3(rect.z - rect.x, 0, rect.w - rect.y) + 2.f * margin);
      for (size_t k = 0; k < casterIdx.size(); ++k)
        if (casterIdx[k] != r && list.meshes[casterIdx[k]].box.max().y > top + 1e-3f && overlap(swept[k], topBox))
          t.casters.push_back(&list.meshes[casterIdx[k]]);
      // A top running on under a box that stands on it across its whole width (a pavement
      // under a house) ends at the box: drawn there, its flattened shadow would creep up the
      // foot of the wall in front of it.
      for (const MeshDraw* c : t.casters) {
        Vec4 under;
        if (c->box.min().y > top + 1e-3f || !Impl::LevelTop(*c, under)) continue;
        Vec4& q = t.rect;
        constexpr float e = 1e-3f;
        under += Vec4(-e, -e, e, e);
        if (under.y <= q.y && under.w >= q.w) {
          if (under.x <= q.x && under.z > q.x) {
            q.x = under.z;
          } else if (under.z >= q.z && under.x < q.z) {
            q.z = under.x;
          }
        } else if (under.x <= q.x && under.z >= q.z) {
          if (under.y <= q.y && under.w > q.y) {
            q.y = under.w;
          } else if (under.w >= q.w && under.y < q.w) {
            q.w = under.y;
          }
        }
      }
      if (!t.casters.empty() && t.rect.z > t.rect.x && t.rect.w > t.rect.y) I.tops.push_back(std::move(t));
      const Vec3 rlo = I.region[r].min();
      Vec3 rhi = I.region[r].max();
      rhi.y = std::min(rhi.y, top - 1e-3f);
      if (rhi.y > rlo.y) {
        I.lookup[r] = 2;
        I.region[r].SetMinMax(rlo, rhi);
      } else {
        I.lookup[r] = 0;
      }
    }
    const Vec3 blo = m.box.min(), bhi = m.box.max();
    for (int c = 0; c < 8; ++c) {
      const Vec3 p = Vec3(view0 * Vec4(c & 1 ? bhi.x : blo.x, c & 2 ? bhi.y : blo.y, c & 4 ? bhi.z : blo.z, 1));
      lo = glm::min(lo, Vec2(p));
      hi = glm::max(hi, Vec2(p));
    }
  }
  // Texels of the square, counted from its lower-left corner, that those receivers need.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (lo.x <= hi.x) {
    const Vec2 corner = Vec2(fl) - Vec2(d);
    auto cell = [&](float v, float origin, bool up) {
      const float t = (v - origin) / texel;
      return std::clamp(static_cast<int>(up ? std::ceil(t) + 1 : std::floor(t) - 1), 0, kShadowSize);
    };
    x0 = cell(lo.x, corner.x, false);
    x1 = cell(hi.x, corner.x, true);
    y0 = cell(lo.y, corner.y, false);
    y1 = cell(hi.y, corner.y, true);
  }
  const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
  // The part's own projection; sampling maps it back into the whole texture.
  auto side = [&](int c) { return -d + static_cast<float>(c) * texel; };
  const Mat4 part = w && h ? glm::ortho(side(x0), side(x1), side(y0), side(y1), 1.f, 200.f) * view : Mat4(1);
  const float sx = static_cast<float>(w) / kShadowSize, sy = static_cast<float>(h) / kShadowSize;
  const float ox = static_cast<float>(x0) / kShadowSize, oy = static_cast<float>(y0) / kShadowSize;
  // NDC -1..1 of the part to texture 0..1 of the whole, as the shader's p * 0.5 + 0.5 reads it.
  Mat4 toWhole(1);
  toWhole[0][0] = sx;
  toWhole[1][1] = sy;
  toWhole[3][0] = sx + 2 * ox - 1;
  toWhole[3][1] = sy + 2 * oy - 1;
  const Mat4 lightVP = toWhole * part;
  const Vec4 rect(ox, oy, ox + sx, oy + sy);

  std::vector<const MeshDraw*> casters;
  if (w && h)
    for (size_t i : casterIdx)
      if (InView(list.meshes[i].box, part)) casters.push_back(&list.meshes[i]);
  for (const MeshDraw* m : casters) I.MarkCaster(m);

  // What the map shows: the part and the light, then every caster's mesh, version and pose.
  // When only some casters changed (a rope and an agent move, the scenery stands), only the
  // texels they covered before and cover now are cleared and drawn again, by every caster that
  // reaches them: the map comes out texel for texel as a full redraw would make it.
  std::vector<float>& head = I.shadowHeadNext;
  head.clear();
  head.insert(head.end(), {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w), static_cast<float>(h)});
  head.insert(head.end(), &part[0][0], &part[0][0] + 16);
  auto& drawn = I.shadowCastersNext;
  drawn.clear();
  auto rectOf = [&](const Bounds& b) {
    Vec2 rlo(1e30f), rhi(-1e30f);
    const Vec3 blo = b.min(), bhi = b.max();
    for (int c = 0; c < 8; ++c) {
      const Vec3 p = Vec3(view * Vec4(c & 1 ? bhi.x : blo.x, c & 2 ? bhi.y : blo.y, c & 4 ? bhi.z : blo.z, 1));
      rlo = glm::min(rlo, Vec2(p));
      rhi = glm::max(rhi, Vec2(p));
    }
    auto cell = [&](float v, bool up) {
      const float t = (v + d) / texel;
      return std::clamp(static_cast<int>(up ? std::ceil(t) + 1 : std::floor(t) - 1), -1, kShadowSize + 1);
    };
    return ShadowRect{cell(rlo.x, false), cell(rlo.y, false), cell(rhi.x, true), cell(rhi.y, true)};
  };
  bool unique = true;
  for (const MeshDraw* m : casters) {
    ShadowCaster c;
    c.id = m->objectId;
    // The map shows what the caster was drawn with.
    c.meshId = m->caster()->instanceId();
    c.version = m->caster()->version();
    c.model = m->model;
    c.rect = rectOf(m->box);
    drawn.push_back(c);
  }
  std::sort(drawn.begin(), drawn.end(), [](const ShadowCaster& x, const ShadowCaster& y) { return x.id < y.id; });
  for (size_t k = 1; k < drawn.size(); ++k) unique = unique && drawn[k].id != drawn[k - 1].id;

  // The texels of `m` to draw again for it to show this frame's casters; all of the part when
  // the part or the light moved.
  const ShadowRect whole{x0 - 1, y0 - 1, x0 + w + 1, y0 + h + 1};
  auto dirtyIn = [&](const ShadowMap& m) {
    ShadowRect dirty{kShadowSize, kShadowSize, 0, 0};
    auto grow = [&dirty](const ShadowRect& r) {
      dirty = {std::min(dirty.x0, r.x0), std::min(dirty.y0, r.y0), std::max(dirty.x1, r.x1), std::max(dirty.y1, r.y1)};
    };
    if (!unique || head != m.head || !m.valid) {
      dirty = whole;
    } else {
      // Both lists are sorted by id: walk them side by side.
      const auto& before = m.casters;
      size_t i = 0, j = 0;
      while (i < drawn.size() || j < before.size()) {
        if (j == before.size() || (i < drawn.size() && drawn[i].id < before[j].id)) {
          grow(drawn[i++].rect);
        } else if (i == drawn.size() || before[j].id < drawn[i].id) {
          grow(before[j++].rect);
        } else {
          const ShadowCaster &now = drawn[i++], &was = before[j++];
          if (now.meshId != was.meshId || now.version != was.version || now.model != was.model) {
            grow(now.rect);
            grow(was.rect);
          }
        }
      }
    }
    dirty = {std::max(dirty.x0, whole.x0), std::max(dirty.y0, whole.y0), std::min(dirty.x1, whole.x1),
             std::min(dirty.y1, whole.y1)};
    return ShadowRect{std::max(dirty.x0, 0), std::max(dirty.y0, 0), std::min(dirty.x1, kShadowSize),
                      std::min(dirty.y1, kShadowSize)};
  };
  auto empty = [](const ShadowRect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; };
  auto lookUp = [&I](const ShadowMap& m) {
    I.shadowTex = m.tex;
    I.lightVP = m.lightVP;
    I.shadowRect = m.rect;
  };
  if (!w || !h) {
    for (ShadowMap& m : I.maps) m.valid = false;
    return;
  }
  // The map drawn last still shows every caster as it stands: nothing to draw.
  ShadowMap& last = I.maps[I.lastMap];
  ShadowRect dirty = dirtyIn(last);
  if (empty(dirty)) {
    last.frame = I.frame;
    lookUp(last);
    ++stats_.shadowMapsReused;
    return;
  }
  // Casters moved. When the last map is the frame before's, this frame draws the other map and
  // looks the last one up (the shadows on meshes one frame behind their casters, the ground's
  // flattened ones not); otherwise it draws the last map again and looks that up.
  const bool behind = last.frame == I.frame - 1;
  const int target = behind ? 1 - I.lastMap : I.lastMap;
  ShadowMap& map = I.maps[target];
  if (behind) dirty = dirtyIn(map);
  std::swap(map.head, I.shadowHeadNext);
  std::swap(map.casters, I.shadowCastersNext);
  map.valid = true;
  map.frame = I.frame;
  map.lightVP = lightVP;
  map.rect = rect;
  I.lastMap = target;
  lookUp(behind && !empty(dirty) ? last : map);
  if (empty(dirty)) {
    // The other map already showed them so (a caster went back to where it stood).
    ++stats_.shadowMapsReused;
    return;
  }
  if (dirty.x0 > whole.x0 || dirty.y0 > whole.y0 || dirty.x1 < whole.x1 || dirty.y1 < whole.y1) {
    ++stats_.shadowMapsPatched;
    std::vector<const MeshDraw*> reach;
    for (const MeshDraw* m : casters) {
      const ShadowRect r = rectOf(m->box);
      if (r.x0 < dirty.x1 && dirty.x0 < r.x1 && r.y0 < dirty.y1 && dirty.y0 < r.y1) reach.push_back(m);
    }
    casters.swap(reach);
  }

  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  // A texel of margin around the part is cleared too: filtered taps at its edge read it.
  glEnable(GL_SCISSOR_TEST);
  glScissor(dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glViewport(x0, y0, w, h);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.f, 4.f);
  glUseProgram(I.depthProg);
  glUniformMatrix4fv(I.depthLightVP, 1, GL_FALSE, &part[0][0]);
  DrawMeshes(casters, false);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
}

// Opaque, lit, level and flat surfaces seen from above (the ground): lit per vertex, and with
// shadows (the light from above) shaded by the planar pass instead of the map.
void GLRenderer::FindFlatReceivers(const DrawList& list) {
  auto& I = *impl_;
  I.flat.assign(list.meshes.size(), 0);
  I.casterMark.assign(list.meshes.size(), 0);
  I.flatBase = list.meshes.empty() ? nullptr : list.meshes.data();
  // With shadows, only a light from above lets the flattened casters stand in for the map.
  if (I.shadows && I.lightDir.y > -0.05f) return;
  for (size_t i = 0; i < list.meshes.size(); ++i) {
    const MeshDraw& d = list.meshes[i];
    if (d.transparent || d.unlit || d.box.extents.y > 1e-4f || I.eye.y <= d.box.center.y) continue;
    // With shadows on, a flat surface that takes none keeps the per-pixel program: the planar
    // pass darkens whatever is flat.
    if (I.shadows && !d.receiveShadows) {
      I.flat[i] = 0;
      continue;
    }
    // Level normals too (the lighting of the whole plane is then one number).
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.model)));
    bool level = !d.mesh->normals().empty();
    for (const Vec3& n : d.mesh->normals()) {
      const Vec3 w = glm::normalize(nm * n);
      if (w.y < 0.9999f) {
        level = false;
        break;
      }
    }
    I.flat[i] = level;
  }
}

// Darkens the flat receivers where the flattened casters fall, each pixel once.
void GLRenderer::PlanarShadowPass(const DrawList& list, const Light& light) {
  auto& I = *impl_;
  std::vector<float> planes;
  for (size_t i = 0; i < list.meshes.size(); ++i)
    if (I.flat[i] && InView(list.meshes[i].box, I.vp)) {
      const float y = list.meshes[i].box.center.y;
      if (std::none_of(planes.begin(), planes.end(), [y](float p) { return std::fabs(p - y) < 1e-4f; }))
        planes.push_back(y);
    }
  if (planes.empty() && I.tops.empty()) return;
  std::sort(planes.begin(), planes.end());
  // The lit shader's shadowed light over its unshadowed light, per channel, on a level surface.
  const Color lc = light._color, amb = light._ambient;
  const Vec3 lcol = Vec3(lc.r, lc.g, lc.b) * light._intensity * 0.55f;
  const Vec3 acol = Vec3(amb.r, amb.g, amb.b) * 0.8f;
  const float ndl = std::max(-I.lightDir.y, 0.f);
  const Vec3 lit = acol + lcol * ndl;
  const Vec3 shadowed = acol + lcol * ndl * (1.f - light._shadowStrength);
  const Vec3 factor = glm::clamp(shadowed / glm::max(lit, Vec3(1e-6f)), Vec3(0), Vec3(1));
  // The shadow map's receivers ignore occluders nearer than its depth bias (in a 199-unit
  // depth range) along the light: the same height of each caster casts nothing here.
  const float lift = (0.0015f + 0.002f * (1.f - ndl)) * 199.f * ndl;
  // How far a shadow moves along the plane for each unit of height.
  const float reach = glm::length(Vec2(I.lightDir.x, I.lightDir.z)) / std::max(ndl, 1e-3f);

  glUseProgram(I.planarProg);
  glUniformMatrix4fv(I.planarVP, 1, GL_FALSE, &I.vp[0][0]);
  glUniform3fv(I.planarLight, 1, &I.lightDir[0]);
  glUniform3fv(I.planarFactor, 1, &factor[0]);
  for (int c = 0; c < 5; ++c) glEnable(GL_CLIP_DISTANCE0 + c);
  const Vec4 everywhere(-1e30f, -1e30f, 1e30f, 1e30f);
  glUniform4fv(I.planarRect, 1, &everywhere[0]);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.f, -4.f);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  const float d = std::max(1.f, light._shadowDistance);
  // The ground's planes, then the receivers' tops, each kept to its own rectangle. A stencil
  // value for each height, so that overlapping shadows darken a pixel once, even where two
  // tops meet.
  std::vector<float> heights = planes;
  auto value = [&heights](float y) {
    for (size_t h = 0; h < heights.size(); ++h)
      if (std::fabs(heights[h] - y) < 1e-4f) return static_cast<GLint>(h + 1);
    heights.push_back(y);
    return static_cast<GLint>(heights.size());
  };
  // Solid boxes that a plane runs through (a house on the ground, the pavement beside it) hide
  // the plane inside their foot from an eye outside them: a flattened shadow is kept to the
  // part of its reach that none of them covers, which a software GL would otherwise shade for
  // the depth test to throw away.
  struct Cover {
    float y0, y1;
    Vec4 rect;
  };
  std::vector<Cover> covers;
  for (const MeshDraw& m : list.meshes) {
    if (!Impl::FillsBox(m)) continue;
    const Vec3 lo = m.box.min(), hi = m.box.max();
    if (glm::all(glm::greaterThan(I.eye, lo)) && glm::all(glm::lessThan(I.eye, hi))) continue;
    covers.push_back({lo.y, hi.y, Vec4(lo.x, lo.z, hi.x, hi.z)});
  }
  std::vector<Vec4> hidden, pieces, rest;
  for (size_t k = 0; k < planes.size() + I.tops.size(); ++k) {
    const bool ground = k < planes.size();
    const float y = ground ? planes[k] : I.tops[k - planes.size()].y;
    const GLint stencil = value(y);
    if (stencil > 255) break;
    std::vector<const MeshDraw*> casters;
    if (ground) {
      for (const MeshDraw& m : list.meshes)
        if (!m.transparent && m.castShadows && m.box.max().y > y + 1e-3f &&
            glm::length(Vec2(m.box.center.x - I.eye.x, m.box.center.z - I.eye.z)) < 4 * d)
          casters.push_back(&m);
    } else {
      casters = I.tops[k - planes.size()].casters;
      glUniform4fv(I.planarRect, 1, &I.tops[k - planes.size()].rect[0]);
      // A top often runs on under a wall; a slope-scaled offset would bring its hidden part
      // out past the wall's foot.
      if (k == planes.size()) glPolygonOffset(0.f, -4.f);
    }
    for (const MeshDraw* m : casters) I.MarkCaster(m);
    glUniform1f(I.planarY, y);
    glUniform1f(I.planarClipY, y + lift);
    glStencilFunc(GL_NOTEQUAL, stencil, 0xff);
    const Vec4 planeRect = ground ? everywhere : I.tops[k - planes.size()].rect;
    hidden.clear();
    for (const Cover& c : covers)
      if (c.y0 <= y + 1e-4f && c.y1 > y + 1e-3f) hidden.push_back(c.rect);
    // Where on the plane a caster's shadow can show: its box and the box moved along the light
    // down to the plane, cut to the plane's rectangle, less the covers, in `pieces` (a few
    // rectangles, or one around them all). False: nowhere.
    auto shows = [&](const MeshDraw& m) {
      const Vec3 lo = m.box.min(), hi = m.box.max();
      const Vec2 s = Vec2(I.lightDir.x, I.lightDir.z) * ((hi.y - y) / -I.lightDir.y);
      const Vec4 e(std::max(std::min(lo.x, lo.x + s.x), planeRect.x), std::max(std::min(lo.z, lo.z + s.y), planeRect.y),
                   std::min(std::max(hi.x, hi.x + s.x), planeRect.z), std::min(std::max(hi.z, hi.z + s.y), planeRect.w));
      if (e.x >= e.z || e.y >= e.w) return false;
      pieces.assign(1, e);
      for (const Vec4& c : hidden) {
        rest.clear();
        for (const Vec4& a : pieces) {
          if (c.x >= a.z || c.z <= a.x || c.y >= a.w || c.w <= a.y) {
            rest.push_back(a);
            continue;
          }
          const float x0 = std::max(a.x, c.x), x1 = std::min(a.z, c.z);
          if (c.x > a.x) rest.emplace_back(a.x, a.y, c.x, a.w);
          if (c.z < a.z) rest.emplace_back(c.z, a.y, a.z, a.w);
          if (c.y > a.y) rest.emplace_back(x0, a.y, x1, c.y);
          if (c.w < a.w) rest.emplace_back(x0, c.w, x1, a.w);
        }
        pieces.swap(rest);
        // Cut up past use, the pieces go together in one rectangle below.
        if (pieces.empty() || pieces.size() > 8 * kMaxPieces) break;
      }
      if (pieces.empty()) return false;
      // A call for each piece pays only where the covers hide much of the reach.
      float left = 0;
      for (const Vec4& p : pieces) left += (p.z - p.x) * (p.w - p.y);
      const float covered = (e.z - e.x) * (e.w - e.y) - left;
      // Little covered (or nothing): the plane's own rectangle keeps it in one call with the others.
      if (covered < std::max(kMinCoveredArea, left)) {
        pieces.assign(1, planeRect);
        return true;
      }
      if (pieces.size() > kMaxPieces) {
        Vec4 all = pieces[0];
        for (const Vec4& p : pieces)
          all = Vec4(std::min(all.x, p.x), std::min(all.y, p.y), std::max(all.z, p.z), std::max(all.w, p.w));
        pieces.assign(1, all);
      }
      return true;
    };
    // A closed caster's faces towards the light alone cover its shadow (every ray it stops enters
    // it through one), a convex one's once (flattened, they face the camera above the plane): the
    // ones away from it would only fill the same pixels again, for the stencil to turn down (the
    // hose's tube, long and drawn both ways, cost more than a house). A convex caster's faces
    // away from the light cover its shadow once too, but for the cross-section where the plane
    // cuts it: of a caster standing on the plane (a house, a machine), that is the ground under
    // it, which nothing sees, and most of what the faces towards the light would fill. Those go
    // without the bias band: wider than the band's reach along the light, their shadow outside
    // their foot is the same either way. Each caster goes with the rectangles it is kept to.
    std::vector<std::pair<const MeshDraw*, Vec4>> closed, standing, other;
    for (const MeshDraw* m : casters) {
      // Wholly within the bias band above the plane (a thing lying flat on it), a caster is clipped
      // away to the last triangle.
      if (m->box.max().y <= y + lift) continue;
      if (!shows(*m)) continue;
      const bool stands = m->convex && m->box.min().y <= y + 1e-2f &&
                          std::min(m->box.size().x, m->box.size().z) >= lift * reach;
      for (const Vec4& rect : pieces) (stands ? standing : m->closed ? closed : other).emplace_back(m, rect);
    }
    // Those kept to the plane's rectangle in shared calls, then the others one by one.
    auto draw = [&](const std::vector<std::pair<const MeshDraw*, Vec4>>& items) {
      std::vector<const MeshDraw*> shared, one(1);
      for (const auto& [m, rect] : items)
        if (rect == planeRect) shared.push_back(m);
      DrawMeshes(shared, false);
      for (const auto& [m, rect] : items) {
        if (rect == planeRect) continue;
        glUniform4fv(I.planarRect, 1, &rect[0]);
        one[0] = m;
        DrawMeshes(one, false);
      }
      glUniform4fv(I.planarRect, 1, &planeRect[0]);
    };
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    draw(closed);
    glUniform1f(I.planarClipY, y + 1e-3f);
    glCullFace(GL_FRONT);
    draw(standing);
    glUniform1f(I.planarClipY, y + lift);
    glDisable(GL_CULL_FACE);
    draw(other);
  }
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  for (int c = 0; c < 5; ++c) glDisable(GL_CLIP_DISTANCE0 + c);
  glDepthMask(GL_TRUE);
}

void GLRenderer::UseLitProgram(const Light* light) {
  auto& I = *impl_;
  const Color lc = light ? light->_color : Color(1, 1, 1, 1);
  const float li = light ? light->_intensity : 1.f;
  const Color amb = light ? light->_ambient : Color(0.6f, 0.6f, 0.65f, 1);
  const Vec3 lcol = Vec3(lc.r, lc.g, lc.b) * li * 0.55f;
  const Vec3 acol = Vec3(amb.r, amb.g, amb.b) * 0.8f;
  for (int v = 0; v < kLitVariants; ++v) {
    const auto& mu = I.mu[v];
    glUseProgram(I.meshProg[v]);
    glUniform3fv(mu.lightDir, 1, &I.lightDir[0]);
    glUniform3fv(mu.lightColor, 1, &lcol[0]);
    glUniform3fv(mu.ambient, 1, &acol[0]);
    glUniform1f(mu.strength, light ? light->_shadowStrength : 0.f);
    glUniformMatrix4fv(mu.lightVP, 1, GL_FALSE, &I.lightVP[0][0]);
    glUniformMatrix4fv(mu.vp, 1, GL_FALSE, &I.vp[0][0]);
    glUniform1i(mu.shadow, 0);
    glUniform4fv(mu.shadowRect, 1, &I.shadowRect[0]);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, I.shadowTex);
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
  // With shadows, hand what is drawn so far to the rasteriser: a software GL starts on it while
  // this thread sets up the shadows' passes (the flattened casters are many draws), which it
  // would otherwise do with the rasteriser idle. Without them too little follows to pay for it.
  if (I.shadows) glFlush();
  // Receivers that a shadow reaches in part: drawn unshadowed above, and again with the lookup
  // where a shadow can fall, clipped to that box and to its faces towards the light (a hair
  // nearer, as clipping moves the depth).
  std::vector<const MeshDraw*> parts;
  for (const MeshDraw* d : visible)
    if (I.Lookup(d) == 2 && !I.IsFlat(d)) parts.push_back(d);
  if (parts.empty()) return;
  for (int c = 0; c < 7; ++c) glEnable(GL_CLIP_DISTANCE0 + c);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.f, -1.f);
  glDepthMask(GL_FALSE);
  I.regionPass = true;
  DrawMeshes(parts, true);
  I.regionPass = false;
  glDepthMask(GL_TRUE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  for (int c = 0; c < 7; ++c) glDisable(GL_CLIP_DISTANCE0 + c);
}

// See-through meshes and ground sprites back to front, without writing depth.
void GLRenderer::TransparentPass(const DrawList& list) {
  auto& I = *impl_;
  std::vector<TransparentItem> items;
  for (const MeshDraw& d : list.meshes)
    if (d.transparent) items.push_back({&d, nullptr, glm::length(Vec3(d.model[3]) - I.eye)});
  for (const SpriteDraw& s : list.sprites)
    // Sorting order first, then distance, so markings drawn over markings stay put.
    items.push_back({nullptr, &s, glm::length(Vec3(s.model[3]) - I.eye) - 1000.f * static_cast<float>(s.sortingOrder)});
  std::stable_sort(items.begin(), items.end(),
                   [](const TransparentItem& a, const TransparentItem& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (const TransparentItem& t : items) {
    if (t.mesh) {
      if (!InView(t.mesh->box, I.vp)) continue;
      UseLitProgram(I.light);
      std::vector<const MeshDraw*> one{t.mesh};
      DrawMeshes(one, true, false);
      ++stats_.transparent;
    } else {
      const SpriteDraw& s = *t.sprite;
      const float hw = s.size.x * 0.5f, hh = s.size.y * 0.5f;
      const Vec4 c{s.color.r, s.color.g, s.color.b, s.color.a};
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
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(I.quadProg);
  glUniform1i(I.quadTex, 0);
  const Mat4 ortho = glm::ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height), -1.f, 1.f);
  for (const UIDrawList& l : list.ui) {
    const Mat4& m = l.world ? I.vp : ortho;
    glUniformMatrix4fv(I.quadMvp, 1, GL_FALSE, &m[0][0]);
    // World UI shrinks with distance and keeps its mipmaps.
    glBindSampler(0, l.world ? 0 : I.uiSampler);
    I.Stream(l.vertices, l.indices);
    for (const UIDrawCommand& c : l.commands) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, c.font ? (I.font ? I.font : I.white) : I.TextureOf(c.sprite));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
      stats_.uiTriangles += static_cast<int>(c.indexCount / 3);
    }
  }
  glBindSampler(0, 0);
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
  glBlitFramebuffer(0, 0, I.fboW, I.fboH, 0, 0, I.fboW, I.fboH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
}

bool GLRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  auto& I = *impl_;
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
  for (int y = 0; y < h; ++y) std::copy_n(&raw[static_cast<size_t>(h - 1 - y) * row], row, &rgba[static_cast<size_t>(y) * row]);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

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
