/*
 * Draws meshes and loose triangles through OpenGL 3.3, keeping GL copies of engine meshes,
 * pictures and render textures and uploading one again when its revision changes. A frame starts
 * with beginFrame; setTarget then chooses where clear and the draws go. Both kinds of draw pass
 * through State::setMaterial, which picks one of eight shader programs and skips much of the GL
 * state that already matches its cached copy, so code that changes such state directly must update
 * the cache or mark it unknown. Depth clears are put off until a depth-tested draw needs them. The
 * GL context must be current throughout.
 */
#include "engine/render/gl_render_backend.h"

#include <epoxy/gl.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/console.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh2d.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// One program per mode (bit 1: vertex colours, bit 2: texture, bit 4: lit), the mode
// fixed when it compiles: a software rasteriser runs both sides of a branch on a uniform,
// so one program with a mode uniform would sample the texture for every pixel of every
// draw. The light is worked out per vertex (one directional light and an ambient colour),
// which is plenty for the simple shapes it lights and cheap for the software rasteriser.
// The colour uniform and the light are multiplied into the vertex colour (the same
// product, as interpolation is linear), so a pixel is just the interpolated colour, times
// the texture where there is one: the form Mesa's software rasteriser fills on its fast
// path for flat 2D shading (a colour multiplied in per pixel cost a third more there).
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aNormal;
uniform mat4 uMvp;
uniform vec2 uUvScale;
uniform vec4 uColor;
out vec4 vColor;
out vec2 vUv;
#if (MODE & 4) != 0
uniform mat3 uNormalMatrix;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vec4 c = uColor;
#if (MODE & 1) != 0
    c *= aColor;
#endif
#if (MODE & 4) != 0
    vec3 n = uNormalMatrix * aNormal;
    float len = length(n);
    float diffuse = len > 0.0 ? max(dot(n / len, uToLight), 0.0) : 1.0;
    c.rgb *= uAmbient + uLightColor * diffuse;
#endif
    vColor = c;
    vUv = aUv * uUvScale;
}
)";

// Tint, vertex colour and light already arrive multiplied together in vColor, so the texture is
// the one thing left to apply per pixel.
const char* kFragmentShader = R"(
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#if (MODE & 2) != 0
    fragColor = vColor * texture(uTexture, vUv);
#else
    fragColor = vColor;
#endif
}
)";

// Three independent bits give 2 * 2 * 2 programs, indexed directly by the mode: vertex colours and
// light without a picture is 1 + 4 = 5.
constexpr int kModes = 8;
constexpr int kLitMode = 4;

// Interleaved vertex of every buffer: the layout of DynamicVertex.
static_assert(sizeof(DynamicVertex) == 36, "position 3, uv 2, colour 4 floats");
// Mesh normals go in a buffer of their own, three floats each.
static_assert(sizeof(Vector3) == 12, "three floats");

// Returns 0 on failure, a name GL does not give to a shader, so callers can test for it. The
// compiler's log goes to the console, cut to fit the buffer.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Console::error(std::string("[GlRenderBackend] Shader does not compile: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Records the layout in the vertex array bound now, and ties it to the buffer bound to
// GL_ARRAY_BUFFER now, so both must be bound first. The locations are those in the vertex shader.
// Colour is location 1 although it follows uv in the struct, which is why the offsets come from
// offsetof.
void setVertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(DynamicVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DynamicVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
}

// GL reads matrices column by column, so element (1, 3), the y translation, lands at 3 * 4 + 1 =
// 13. The uploads therefore pass GL_FALSE for transpose.
void toFloats(const Matrix4x4& m, float out[16]) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) out[c * 4 + r] = m(r, c);
    }
}

// The matrix that takes normals to world space: the inverse transpose of the placement's
// upper 3 x 3, up to a positive factor (the shader normalises), so the cofactors with the
// determinant's sign, column by column for GL. Right for non-uniform scales too.
void normalMatrix(const Matrix4x4& m, float out[9]) {
    // Taking the next two rows and columns cyclically builds the alternating sign into each
    // cofactor. For r = 0, c = 1 it gives m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2), already the
    // negated minor.
    float cof[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = m(r1, c1) * m(r2, c2) - m(r1, c2) * m(r2, c1);
        }
    }
    // Without the sign a mirrored placement would turn its normals inside out. With scale (-1, 1,
    // 1) the cofactors are (1, -1, -1) on the diagonal and the determinant is -1, which gives (-1,
    // 1, 1), the true inverse transpose. A flat placement has determinant 0 and keeps its
    // cofactors as they are.
    const float det = m(0, 0) * cof[0][0] + m(0, 1) * cof[0][1] + m(0, 2) * cof[0][2];
    const float sign = det < 0.0f ? -1.0f : 1.0f;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = cof[r][c] * sign;
    }
}

// Exact comparisons for the uniform caches (the vector types compare with a tolerance).
bool same(const Color& a, const Color& b) {
    // A tolerance here would drop small steps, so a slow fade could lag behind its material.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
bool same(const Vector2& a, const Vector2& b) {
    return a.x == b.x && a.y == b.y;
}
bool same(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Unit direction towards the light from the material's "_LightDirection" (the way the
// light shines); a zero or broken direction is the default one.
Vector3 towardsLight(const Material& material) {
    const Vector4 d = material.getVector(Material::kLightDirection);
    // Written as a negated test so that a NaN length, which compares false, also takes the
    // default; infinity needs the separate check. A direction of (0, -2, 0), light shining down,
    // gives (0, 1, 0).
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 1e-6f) || !std::isfinite(length))
        return Material::kDefaultLightDirection * -1.0f;
    return Vector3(-d.x / length, -d.y / length, -d.z / length);
}

// About five seconds at 60 frames a second. A picture that comes back after that is uploaded
// again.
constexpr std::uint64_t kEvictAfterFrames = 300;

}  // namespace

// The GL side of the backend: names of GL objects, and copies of the GL state last set. The maps
// are keyed by the address of the engine object and do not own it, so forget must be called when a
// mesh or render texture goes away, before its address can belong to another.
struct GlRenderBackend::State {
    // A vao of 0 means that nothing has been made in GL yet; upload then creates all four objects
    // together.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0, nbo = 0;
        std::uint64_t revision = 0;
        std::vector<std::pair<std::size_t, std::size_t>> parts;  // offset, count (indices)
    };
    // Revision 0 stands for a texture with nothing uploaded yet. The wrap mode is kept beside it
    // so that a change of wrap alone costs no upload.
    struct GpuTexture {
        GLuint id = 0;
        std::uint64_t revision = 0;
        std::uint64_t lastUsed = 0;
        TextureWrapMode wrap = TextureWrapMode::Clamp;
    };
    // The colour texture is what materials sample later; the depth renderbuffer gets storage when
    // the render texture asks for depth.
    struct GpuTarget {
        GLuint fbo = 0, color = 0, depth = 0;
        std::uint64_t revision = 0;
    };

    std::function<void()> present;
    // By mode: bit 1 vertex colours, bit 2 texture, bit 4 lit.
    struct Program {
        // Uniform values belong to a program in GL, so each program has its own cache, which stays
        // right while another program is in use.
        GLuint id = 0;
        // A location of -1 is GL's answer for a uniform the program does not have, and GL ignores
        // values sent to it.
        GLint mvp = -1, color = -1, uvScale = -1;
        GLint normalMatrix = -1, toLight = -1, lightColor = -1, ambient = -1;
        // What the uniforms hold now, so repeated draws skip redundant calls.
        Color colorSet;
        Vector2 uvScaleSet;
        Vector3 toLightSet;
        Color lightColorSet, ambientSet;
        // Puts in values that normal drawing does not use, so that the next draw sends its own. A
        // normalised direction has no component beyond 1, hence -2 for the light.
        void forgetValues() {
            colorSet = lightColorSet = ambientSet = Color(-1, -1, -1, -1);
            uvScaleSet = Vector2(-1, -1);
            toLightSet = Vector3(-2, -2, -2);
        }
    };
    Program programs[kModes];
    // One set of buffers serves drawDynamic, which refills it at each call.
    GLuint dynamicVao = 0, dynamicVbo = 0, dynamicEbo = 0;
    // A single white pixel, bound where no usable picture exists: multiplying by white leaves the
    // colour unchanged.
    GLuint white = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Image2D*, GpuTexture> textures;
    std::unordered_map<const RenderTexture*, GpuTarget> targets;
    // Counts calls of beginFrame; textures note it when used, and the eviction compares against
    // it.
    std::uint64_t frame = 0;
    // Members rather than locals so that their memory is reused from one upload to the next.
    std::vector<DynamicVertex> meshScratch;
    std::vector<Vector3> normalScratch;
    std::vector<std::uint32_t> indexScratch;

    // Cached GL state, so repeated draws skip redundant calls.
    int mode = -1;
    // The largest value stands for unknown, which makes the next bind go through. 0 would not do,
    // as it is GL's name for no texture.
    GLuint boundTexture = static_cast<GLuint>(-1);
    // -1 is unknown, 0 off and 1 on.
    int blend = -1, depthTest = -1, depthWrite = -1;
    // Points at the backend's own counters, set by its constructor, and must be set before
    // anything is drawn or uploaded.
    RenderStats* stats = nullptr;
    // Null is the window, which goes with framebuffer 0. setTarget sets this, the framebuffer and
    // the viewport together, and the depth clears rely on the three agreeing.
    const RenderTexture* currentTarget = nullptr;
    GLuint currentFbo = 0;
    struct Viewport {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Viewport&) const = default;
    };
    Viewport viewport;
    // Depth clears asked for and not done yet: at most one a target (nullptr: the
    // window), done before the first depth-tested draw into it. They stay owed across
    // frames, so a camera that clears nothing finds the depth a clear left.
    struct OwedDepthClear {
        const RenderTexture* target;
        Viewport area;
    };
    std::vector<OwedDepthClear> owedDepthClears;
    bool warnedFeedback = false;

    // Works on the framebuffer bound now. The depth mask has to be on, since GL's clear obeys it,
    // and the cache is told so that the next draw sets its own wish again. The scissor box goes
    // back to the viewport because clear uses it without setting it.
    void clearDepthNow(const Viewport& area) {
        glScissor(area.x, area.y, area.width, area.height);
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        depthWrite = 1;
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    }

    // A depth clear of the current target's viewport, done when first needed. One owed
    // for another part of the target is done first, so the clears keep their order.
    void oweDepthClear() {
        for (auto it = owedDepthClears.begin(); it != owedDepthClears.end(); ++it) {
            if (it->target != currentTarget) continue;
            // Nothing has tested depth there since the last request, or it would have been
            // settled, so a second clear would change nothing.
            if (it->area == viewport) return;
            // With the left half owed and the right half asked for, the left is cleared now and
            // the right becomes the owed one. That keeps it to one entry a target.
            clearDepthNow(it->area);
            // The erase invalidates the iterator, so the loop must stop here.
            owedDepthClears.erase(it);
            break;
        }
        owedDepthClears.push_back(OwedDepthClear{currentTarget, viewport});
    }

    // Before a depth-tested draw: the clear owed for the current target.
    void settleDepth() {
        for (auto it = owedDepthClears.begin(); it != owedDepthClears.end(); ++it) {
            // Clears owed for other targets stay, as their framebuffers are not the one bound.
            if (it->target != currentTarget) continue;
            clearDepthNow(it->area);
            owedDepthClears.erase(it);
            return;
        }
    }

    // `model` places a mesh in the world (for its normals); null for world-space geometry.
    void setMaterial(const Material& material, const Image2D* texture, const Matrix4x4& mvp,
                     const Matrix4x4* model, bool depth) {
        const Shader& shader = *material.shader();
        const RenderTexture* sampledTarget = nullptr;
        // The material's texture scale applies to its own picture, not to one the renderer
        // names (a sprite, a particle picture, the user interface).
        Vector2 uvScale(1, 1);
        // A picture passed by the caller wins; without one the material's own picture is used, and
        // its render texture when it has no picture.
        if (texture == nullptr && shader.usesTexture()) {
            uvScale = material.mainTextureScale();
            if (material.mainTexture()) {
                texture = &material.mainTexture()->image();
            } else {
                sampledTarget = material.mainRenderTexture().get();
            }
        }
        // A textured shader with no picture would sample white: skip the sampling.
        const bool sampled =
            shader.usesTexture() && (texture != nullptr || sampledTarget != nullptr);
        const int wantMode =
            (shader.usesVertexColor() ? 1 : 0) | (sampled ? 2 : 0) | (shader.lit() ? kLitMode : 0);
        // Must come before the uniforms below, because glUniform calls act on the program in use.
        if (wantMode != mode) {
            glUseProgram(programs[wantMode].id);
            mode = wantMode;
            ++stats->programChanges;
        }
        Program& p = programs[mode];
        float m[16];
        toFloats(mvp, m);
        // Sent at each draw without a comparison, unlike the colour and texture scale.
        glUniformMatrix4fv(p.mvp, 1, GL_FALSE, m);
        ++stats->uniformUpdates;
        // The second factor is a different material property for lit and unlit shaders; the shader
        // sees just the product.
        const Color c = material.color() * material.getColor(shader.lit() ? Material::kColourFill
                                                                          : Material::kTintColor);
        if (!same(c, p.colorSet)) {
            glUniform4f(p.color, c.r, c.g, c.b, c.a);
            p.colorSet = c;
            ++stats->uniformUpdates;
        }
        // Modes without a texture never read the coordinates, so their scale is left alone.
        if (sampled && !same(uvScale, p.uvScaleSet)) {
            glUniform2f(p.uvScale, uvScale.x, uvScale.y);
            p.uvScaleSet = uvScale;
            ++stats->uniformUpdates;
        }
        if (shader.lit()) setLight(p, material, model);
        if (sampledTarget != nullptr) {
            bindTarget(*sampledTarget);
        } else if (sampled) {
            bindTexture(texture);
        }
        const int wantBlend = shader.blends() ? 1 : 0;
        if (wantBlend != blend) {
            if (wantBlend) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
            blend = wantBlend;
        }
        const int wantDepth = depth ? 1 : 0;
        if (wantDepth != depthTest) {
            if (wantDepth) {
                glEnable(GL_DEPTH_TEST);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            depthTest = wantDepth;
        }
        // Writing needs both the depth test and a shader that asks for it, so a shader that does
        // not write can still be hidden by what lies in front.
        const int wantWrite = depth && shader.writesDepth() ? 1 : 0;
        if (wantWrite != depthWrite) {
            glDepthMask(wantWrite ? GL_TRUE : GL_FALSE);
            depthWrite = wantWrite;
        }
    }

    void setLight(Program& p, const Material& material, const Matrix4x4* model) {
        // The identity, for geometry already in world space. Nine floats, column by column.
        float n[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        if (model != nullptr) normalMatrix(*model, n);
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, n);
        ++stats->uniformUpdates;
        // Compared after normalising, so a direction that merely changed its length causes no
        // call.
        const Vector3 l = towardsLight(material);
        if (!same(l, p.toLightSet)) {
            glUniform3f(p.toLight, l.x, l.y, l.z);
            p.toLightSet = l;
            ++stats->uniformUpdates;
        }
        const Color light = material.getColor(Material::kLightColor);
        if (!same(light, p.lightColorSet)) {
            glUniform3f(p.lightColor, light.r, light.g, light.b);
            p.lightColorSet = light;
            ++stats->uniformUpdates;
        }
        const Color ambient = material.getColor(Material::kAmbientColor);
        if (!same(ambient, p.ambientSet)) {
            glUniform3f(p.ambient, ambient.r, ambient.g, ambient.b);
            p.ambientSet = ambient;
            ++stats->uniformUpdates;
        }
    }

    void bindTexture(const Image2D* image) {
        GLuint id = white;
        // The pixel buffer must hold exactly four bytes a pixel, since glTexImage2D reads that
        // much from it: a 2 by 3 picture needs 24. An empty or mismatched one is drawn with white.
        if (image != nullptr && image->width > 0 && image->height > 0 &&
            image->rgba.size() == static_cast<std::size_t>(image->width) * image->height * 4) {
            GpuTexture& t = textures[image];
            if (t.id == 0) glGenTextures(1, &t.id);
            // Marked even when nothing is uploaded, as this is what keeps a texture in use from
            // eviction.
            t.lastUsed = frame;
            if (t.revision != image->revision || t.revision == 0) {
                glBindTexture(GL_TEXTURE_2D, t.id);
                boundTexture = t.id;
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, image->rgba.data());
                // Neither filter uses mipmaps. GL's default minifying filter does, and with the
                // single level uploaded here the texture would be incomplete.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                setWrap(image->wrapMode);
                t.wrap = image->wrapMode;
                t.revision = image->revision == 0 ? 1 : image->revision;
                ++stats->textureUploads;
            } else if (t.wrap != image->wrapMode) {
                // The wrap mode is a property of the bound texture, so it has to be bound before
                // the change, with the cache following.
                glBindTexture(GL_TEXTURE_2D, t.id);
                boundTexture = t.id;
                setWrap(image->wrapMode);
                t.wrap = image->wrapMode;
            }
            id = t.id;
        }
        if (id != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, id);
            boundTexture = id;
        }
    }

    // For the texture bound now.
    static void setWrap(TextureWrapMode mode) {
        const GLint wrap = mode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }

    // Samples a render texture's colour. One not drawn yet is made (and shows what the GL
    // gives a new texture); the one being drawn into would read and write the same pixels,
    // so it samples white instead, with one warning.
    void bindTarget(const RenderTexture& texture) {
        GLuint id = white;
        if (&texture == currentTarget) {
            if (!warnedFeedback) {
                Console::warning(
                    "[GlRenderBackend] A material samples the render texture being drawn into: "
                    "drawn with white");
                warnedFeedback = true;
            }
        } else {
            // A render texture that changed its revision, by a resize for example, is rebuilt here
            // before it is sampled.
            auto it = targets.find(&texture);
            if (it == targets.end() || it->second.fbo == 0 ||
                it->second.revision != texture.revision()) {
                target(texture);
                // target() leaves the sampled texture's framebuffer bound, so the one being drawn
                // into must be bound again or this draw would land in the wrong place.
                glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
            }
            id = targets[&texture].color;
        }
        if (id != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, id);
            boundTexture = id;
        }
    }

    GpuMesh& upload(const Mesh& mesh) {
        // Adds an empty entry for a mesh not seen before. The reference returned stays valid while
        // other meshes are added, as unordered_map does not move its elements.
        GpuMesh& g = meshes[&mesh];
        if (g.vao != 0 && g.revision == mesh.revision()) return g;
        if (g.vao == 0) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
            glGenBuffers(1, &g.nbo);
            glBindVertexArray(g.vao);
            // An attribute pointer remembers the array buffer bound when it is set: normals first
            // with nbo, then vbo for the interleaved rest. The element buffer binding is stored in
            // the vertex array itself, so that array must be bound before it.
            glBindBuffer(GL_ARRAY_BUFFER, g.nbo);
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
            setVertexLayout();
        } else {
            glBindVertexArray(g.vao);
            // The element buffer returns with the vertex array; the array buffer is not part of it
            // and has to be bound for glBufferData.
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        }
        const auto& positions = mesh.vertices();
        meshScratch.resize(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            meshScratch[i].position = positions[i];
            // Missing colours become white, which changes nothing when multiplied, and missing
            // texture coordinates become zero. Short arrays are filled up vertex by vertex.
            meshScratch[i].color = i < mesh.colors().size() ? mesh.colors()[i] : Color::white;
            meshScratch[i].uv = i < mesh.uv().size() ? mesh.uv()[i] : Vector2();
        }
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(meshScratch.size() * sizeof(DynamicVertex)),
                     meshScratch.data(), GL_STATIC_DRAW);
        // Normals of a mesh that has none (or not one per vertex) are zero: lit fully.
        const bool hasNormals = mesh.normals().size() == positions.size();
        // The shader gives a zero normal a diffuse factor of 1, where normalising it would divide
        // by zero.
        if (!hasNormals) normalScratch.assign(positions.size(), Vector3());
        const std::vector<Vector3>& normals = hasNormals ? mesh.normals() : normalScratch;
        glBindBuffer(GL_ARRAY_BUFFER, g.nbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(normals.size() * sizeof(Vector3)),
                     normals.data(), GL_STATIC_DRAW);
        indexScratch.clear();
        g.parts.clear();
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const auto& tris = mesh.triangles(s);
            // All submeshes share one index buffer. With 6 and 12 indices the parts are (0, 6) and
            // (6, 12). The indices need no shift, as the vertices are shared too.
            g.parts.emplace_back(indexScratch.size(), tris.size());
            indexScratch.insert(indexScratch.end(), tris.begin(), tris.end());
        }
        // Goes to this mesh's element buffer because its vertex array is still bound.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indexScratch.size() * sizeof(std::uint32_t)),
                     indexScratch.data(), GL_STATIC_DRAW);
        g.revision = mesh.revision();
        ++stats->meshUploads;
        return g;
    }

    // Returns the GL side of a render texture, made or rebuilt if its revision changed. After a
    // rebuild its framebuffer is left bound, so callers bind the one they want; when nothing
    // changed no GL call is made.
    GpuTarget& target(const RenderTexture& texture) {
        GpuTarget& t = targets[&texture];
        if (t.fbo != 0 && t.revision == texture.revision()) return t;
        if (t.fbo == 0) {
            glGenFramebuffers(1, &t.fbo);
            glGenTextures(1, &t.color);
            glGenRenderbuffers(1, &t.depth);
        }
        glBindTexture(GL_TEXTURE_2D, t.color);
        // Null data reserves the storage with undefined contents, so a rebuild loses the old
        // picture.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The texture was bound without going through the cache, so the cache may no longer be
        // believed.
        boundTexture = static_cast<GLuint>(-1);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        // The depth buffer the texture asks for: none, 16 bits, or 24 with 8 of stencil.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        // Both attachments are taken off first, so a texture that goes from 24 bits to 16, or to
        // none, keeps nothing of its old depth buffer. Any depth above 0 other than 16 gets the 24
        // bit format with stencil.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (texture.depth() > 0) {
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            const bool sixteen = texture.depth() == 16;
            glRenderbufferStorage(GL_RENDERBUFFER,
                                  sixteen ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8,
                                  texture.width(), texture.height());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                      sixteen ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                                      GL_RENDERBUFFER, t.depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Console::error("[GlRenderBackend] Render texture framebuffer is incomplete");
        }
        // Stored even after the error above, so an incomplete framebuffer is reported once per
        // revision rather than at each use.
        t.revision = texture.revision();
        return t;
    }
};

std::string GlRenderBackend::rendererName() {
    // GL returns null here when the query fails, for example without a current context; the caller
    // then gets an empty string.
    const GLubyte* name = glGetString(GL_RENDERER);
    return name != nullptr ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

// Builds all the GL objects that do not depend on engine resources and returns null, with the
// error logged, if a program fails. The context must already be current.
std::unique_ptr<GlRenderBackend> GlRenderBackend::create(std::function<void()> present) {
    auto state = std::make_unique<State>();
    state->present = std::move(present);
    // Programs not reached yet still have the id 0, which glDeleteProgram ignores, so this works
    // after a failure at any mode.
    auto deletePrograms = [&state] {
        for (const State::Program& p : state->programs) glDeleteProgram(p.id);
    };
    for (int mode = 0; mode < kModes; ++mode) {
        // The version directive has to come before the rest of the source, and MODE before the
        // first #if, so both are put in front.
        const std::string header = "#version 330 core\n#define MODE " + std::to_string(mode) + "\n";
        GLuint vs = compile(GL_VERTEX_SHADER, (header + kVertexShader).c_str());
        // The fragment shader is skipped when the vertex shader failed, so the one test on fs
        // covers both, and deleting a vs of 0 does nothing.
        GLuint fs = vs == 0 ? 0 : compile(GL_FRAGMENT_SHADER, (header + kFragmentShader).c_str());
        if (fs == 0) {
            glDeleteShader(vs);
            deletePrograms();
            return nullptr;
        }
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // Attached shaders are only marked for deletion and go with their program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        State::Program& p = state->programs[mode];
        // Stored before the link result is looked at, so that deletePrograms also reaches a
        // program that failed to link.
        p.id = program;
        if (!ok) {
            Console::error("[GlRenderBackend] Shader program does not link");
            deletePrograms();
            return nullptr;
        }
        // Looked up the same way in all modes: the light uniforms of an unlit program come back as
        // -1.
        p.mvp = glGetUniformLocation(program, "uMvp");
        p.color = glGetUniformLocation(program, "uColor");
        p.uvScale = glGetUniformLocation(program, "uUvScale");
        p.normalMatrix = glGetUniformLocation(program, "uNormalMatrix");
        p.toLight = glGetUniformLocation(program, "uToLight");
        p.lightColor = glGetUniformLocation(program, "uLightColor");
        p.ambient = glGetUniformLocation(program, "uAmbient");
        // Setting a uniform needs its program in use. The sampler stays at unit 0, which
        // beginFrame makes the active one.
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
        glUniform2f(p.uvScale, 1.0f, 1.0f);
    }

    glGenVertexArrays(1, &state->dynamicVao);
    glGenBuffers(1, &state->dynamicVbo);
    glGenBuffers(1, &state->dynamicEbo);
    // The vertex array is bound first so that it takes in the element buffer and the layout.
    glBindVertexArray(state->dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, state->dynamicVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->dynamicEbo);
    setVertexLayout();

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &state->white);
    glBindTexture(GL_TEXTURE_2D, state->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    state->boundTexture = state->white;
    // Alpha has its own factors so that coverage adds up in a render texture: 0.5 over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would stay at 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Equal depths pass, so a surface drawn later at the same depth shows over the earlier one.
    // GL's default would reject it.
    glDepthFunc(GL_LEQUAL);
    return std::unique_ptr<GlRenderBackend>(new GlRenderBackend(std::move(state)));
}

GlRenderBackend::GlRenderBackend(std::unique_ptr<State> state) : state_(std::move(state)) {
    // Can't be done earlier, as the counters live in the backend, which does not exist while
    // create fills in the state.
    state_->stats = &stats_;
}

// Needs the GL context still current, so the backend must go before the window's context does.
GlRenderBackend::~GlRenderBackend() {
    State& s = *state_;
    for (auto& [mesh, g] : s.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
        glDeleteBuffers(1, &g.nbo);
    }
    for (auto& [image, t] : s.textures) glDeleteTextures(1, &t.id);
    for (auto& [texture, t] : s.targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    glDeleteVertexArrays(1, &s.dynamicVao);
    glDeleteBuffers(1, &s.dynamicVbo);
    glDeleteBuffers(1, &s.dynamicEbo);
    glDeleteTextures(1, &s.white);
    for (const State::Program& p : s.programs) glDeleteProgram(p.id);
}

// Starts the counters afresh, drops textures long unused and marks the cached state unknown, so GL
// changes made between frames do no harm. Owed depth clears are kept.
void GlRenderBackend::beginFrame(int width, int height) {
    State& s = *state_;
    stats_ = RenderStats{};
    ++s.frame;
    // Textures of pictures nobody drew for a while (freed glyph atlases, old sprites).
    if (s.frame % 60 == 0) {
        for (auto it = s.textures.begin(); it != s.textures.end();) {
            // A texture last used in frame 100 is exactly 300 frames old at frame 400 and stays;
            // the next pass, at 420, removes it. The picture itself is not read, as it may be
            // gone.
            if (s.frame - it->second.lastUsed > kEvictAfterFrames) {
                glDeleteTextures(1, &it->second.id);
                // GL may hand a deleted name out again, and a stale cache would then skip binding
                // the new texture.
                if (s.boundTexture == it->second.id) s.boundTexture = static_cast<GLuint>(-1);
                it = s.textures.erase(it);
            } else {
                ++it;
            }
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    for (State::Program& p : s.programs) p.forgetValues();
    // Resets the whole cache together: a value left over here could make setMaterial skip a call
    // that is needed.
    s.mode = -1;
    s.blend = s.depthTest = s.depthWrite = -1;
    s.boundTexture = static_cast<GLuint>(-1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

// Chooses the framebuffer and the part of it that later clears and draws use; null is the window.
// x and y count from the bottom left, as in GL.
void GlRenderBackend::setTarget(const RenderTexture* target, int x, int y, int width, int height) {
    state_->currentTarget = target;
    state_->viewport = {x, y, width, height};
    // May create or rebuild the target, which leaves its framebuffer bound; the explicit bind
    // below holds for the window and an unchanged target too.
    state_->currentFbo = target != nullptr ? state_->target(*target).fbo : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, state_->currentFbo);
    glViewport(x, y, width, height);
    // The scissor test is off for draws, but the box is set here because clear switches the test
    // on and relies on it.
    glScissor(x, y, width, height);
}

void GlRenderBackend::clear(bool clearColor, const Color& color, bool clearDepth) {
    State& s = *state_;
    // The depth buffer is cleared when something first tests against it: a camera that
    // draws only user interface (which is not depth-tested) leaves it alone.
    if (clearDepth) s.oweDepthClear();
    if (!clearColor) return;
    glClearColor(color.r, color.g, color.b, color.a);
    // Only the viewport: cameras with viewport rects clear their own part.
    glEnable(GL_SCISSOR_TEST);
    // GL's clear ignores the viewport and obeys the scissor box, so without the test it would wipe
    // the whole target.
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderBackend::drawMesh(const Mesh& mesh, int subMesh, const Material& material,
                               const Matrix4x4& mvp, const Matrix4x4& model) {
    State& s = *state_;
    // Comes before the range check because the parts are known once the mesh is uploaded.
    State::GpuMesh& g = s.upload(mesh);
    if (subMesh < 0 || static_cast<std::size_t>(subMesh) >= g.parts.size()) return;
    const auto [offset, count] = g.parts[static_cast<std::size_t>(subMesh)];
    // Returning before settleDepth leaves an owed clear in place for a draw that has something to
    // show.
    if (count == 0) return;
    // Before setMaterial, since a clear turns depth writing on and setMaterial then sets it as
    // this shader needs.
    s.settleDepth();
    s.setMaterial(material, nullptr, mvp, &model, true);
    // Needed even after upload, which returns early for an unchanged mesh without binding
    // anything.
    glBindVertexArray(g.vao);
    // GL takes the start as a byte offset into the bound element buffer: a part that begins at
    // index 6 starts at byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(offset * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
}

// Draws triangles handed over for this call alone, with vertices already in world space. The
// layout has no normals, and GL gives zeros for an attribute without an array, so a lit material
// shows them fully lit, like a mesh without normals.
void GlRenderBackend::drawDynamic(const DynamicVertex* vertices, std::size_t vertexCount,
                                  const std::uint32_t* indices, std::size_t indexCount,
                                  const Image2D* texture, const Material& material,
                                  const Matrix4x4& mvp, bool depthTest) {
    if (vertexCount == 0 || indexCount == 0) return;
    State& s = *state_;
    // A draw without a depth test leaves the clear owed, which spares it where nothing tests
    // depth.
    if (depthTest) s.settleDepth();
    s.setMaterial(material, texture, mvp, nullptr, depthTest);
    // First the vertex array, as the index upload below goes to whichever element buffer it holds.
    glBindVertexArray(s.dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.dynamicVbo);
    // Replaces the whole store at each call, so earlier draws still in the queue keep their data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(DynamicVertex)),
                 vertices, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indexCount * sizeof(std::uint32_t)), indices,
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
}

void GlRenderBackend::endFrame() {
    // Later GL calls that bind an element buffer then cannot alter one of the vertex arrays here.
    glBindVertexArray(0);
}

void GlRenderBackend::present() {
    if (state_->present) state_->present();
}

// Reads from the bottom left corner, bottom row first, four bytes a pixel. A render texture that
// was never drawn or sampled has no framebuffer here: the result is emptied and false returned.
bool GlRenderBackend::readPixels(const RenderTexture* target, int width, int height,
                                 std::vector<std::uint8_t>& rgba) {
    if (target != nullptr) {
        auto it = state_->targets.find(target);
        if (it == state_->targets.end()) {
            rgba.clear();
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, it->second.fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    }
    while (glGetError() != GL_NO_ERROR) {
        // Earlier errors are not this read's.
    }
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Rows are packed without padding, so the buffer size above is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

// Drops what belongs to a mesh or render texture about to go away. The type is not known, so the
// address is looked up in both maps and never read through; an unknown one does nothing. Pictures
// are left to the eviction in beginFrame.
void GlRenderBackend::forget(const void* resource) {
    State& s = *state_;
    if (auto it = s.meshes.find(static_cast<const Mesh*>(resource)); it != s.meshes.end()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        glDeleteBuffers(1, &it->second.nbo);
        s.meshes.erase(it);
    }
    if (auto it = s.targets.find(static_cast<const RenderTexture*>(resource));
        it != s.targets.end()) {
        glDeleteFramebuffers(1, &it->second.fbo);
        glDeleteTextures(1, &it->second.color);
        glDeleteRenderbuffers(1, &it->second.depth);
        if (s.boundTexture == it->second.color) s.boundTexture = static_cast<GLuint>(-1);
        // GL falls back to framebuffer 0 when the bound one is deleted, and the state follows it
        // to the window.
        if (s.currentTarget == it->first) {
            s.currentTarget = nullptr;
            s.currentFbo = 0;
        }
        s.targets.erase(it);
    }
    // Otherwise a new render texture at the same address would inherit the old one's clear.
    std::erase_if(s.owedDepthClears, [resource](const State::OwedDepthClear& owed) {
        return owed.target == resource;
    });
}

}  // namespace engine
