#include "engine/render/gl_render_backend.h"

#include <epoxy/gl.h>

#include <unordered_map>

#include "engine/core/console.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh2d.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform vec2 uUvScale;
out vec4 vColor;
out vec2 vUv;
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vColor = aColor;
    vUv = aUv * uUvScale;
}
)";

// One program per mode (bit 1: vertex colours, bit 2: texture), the mode fixed when it
// compiles: a software rasteriser runs both sides of a branch on a uniform, so one program
// with a mode uniform would sample the texture for every pixel of every draw.
const char* kFragmentShader = R"(
in vec4 vColor;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
#if (MODE & 1) != 0
    c *= vColor;
#endif
#if (MODE & 2) != 0
    c *= texture(uTexture, vUv);
#endif
    fragColor = c;
}
)";

// Interleaved vertex of every buffer: the layout of DynamicVertex.
static_assert(sizeof(DynamicVertex) == 36, "position 3, uv 2, colour 4 floats");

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

void toFloats(const Matrix4x4& m, float out[16]) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) out[c * 4 + r] = m(r, c);
    }
}

constexpr std::uint64_t kEvictAfterFrames = 300;

}  // namespace

struct GlRenderBackend::State {
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        std::uint64_t revision = 0;
        std::vector<std::pair<std::size_t, std::size_t>> parts;  // offset, count (indices)
    };
    struct GpuTexture {
        GLuint id = 0;
        std::uint64_t revision = 0;
        std::uint64_t lastUsed = 0;
        TextureWrapMode wrap = TextureWrapMode::Clamp;
    };
    struct GpuTarget {
        GLuint fbo = 0, color = 0, depth = 0;
        std::uint64_t revision = 0;
    };

    std::function<void()> present;
    // By mode: bit 1 vertex colours, bit 2 texture.
    GLuint programs[4] = {};
    GLint uMvp[4] = {-1, -1, -1, -1};
    GLint uColor[4] = {-1, -1, -1, -1};
    GLint uUvScale[4] = {-1, -1, -1, -1};
    GLuint dynamicVao = 0, dynamicVbo = 0, dynamicEbo = 0;
    GLuint white = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Image2D*, GpuTexture> textures;
    std::unordered_map<const RenderTexture*, GpuTarget> targets;
    std::uint64_t frame = 0;
    std::vector<DynamicVertex> meshScratch;
    std::vector<std::uint32_t> indexScratch;

    // Cached GL state, so repeated draws skip redundant calls (the colour per program).
    Color colors[4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
    Vector2 uvScales[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    int mode = -1;
    GLuint boundTexture = static_cast<GLuint>(-1);
    int blend = -1, depthTest = -1, depthWrite = -1;
    RenderStats* stats = nullptr;
    const RenderTexture* currentTarget = nullptr;
    GLuint currentFbo = 0;
    bool warnedFeedback = false;

    void setMaterial(const Material& material, const Image2D* texture, const Matrix4x4& mvp,
                     bool depth) {
        const Shader& shader = *material.shader();
        const RenderTexture* sampledTarget = nullptr;
        // The material's texture scale applies to its own picture, not to one the renderer
        // names (a sprite, a particle picture, the user interface).
        Vector2 uvScale(1, 1);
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
        const int wantMode = (shader.usesVertexColor() ? 1 : 0) | (sampled ? 2 : 0);
        if (wantMode != mode) {
            glUseProgram(programs[wantMode]);
            mode = wantMode;
            ++stats->programChanges;
        }
        float m[16];
        toFloats(mvp, m);
        glUniformMatrix4fv(uMvp[mode], 1, GL_FALSE, m);
        ++stats->uniformUpdates;
        const Color c = material.color() * material.getColor(Material::kTintColor);
        Color& color = colors[mode];
        if (c.r != color.r || c.g != color.g || c.b != color.b || c.a != color.a) {
            glUniform4f(uColor[mode], c.r, c.g, c.b, c.a);
            color = c;
            ++stats->uniformUpdates;
        }
        if (sampled && (uvScale.x != uvScales[mode].x || uvScale.y != uvScales[mode].y)) {
            glUniform2f(uUvScale[mode], uvScale.x, uvScale.y);
            uvScales[mode] = uvScale;
            ++stats->uniformUpdates;
        }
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
        const int wantWrite = depth && shader.writesDepth() ? 1 : 0;
        if (wantWrite != depthWrite) {
            glDepthMask(wantWrite ? GL_TRUE : GL_FALSE);
            depthWrite = wantWrite;
        }
    }

    void bindTexture(const Image2D* image) {
        GLuint id = white;
        if (image != nullptr && image->width > 0 && image->height > 0 &&
            image->rgba.size() == static_cast<std::size_t>(image->width) * image->height * 4) {
            GpuTexture& t = textures[image];
            if (t.id == 0) glGenTextures(1, &t.id);
            t.lastUsed = frame;
            if (t.revision != image->revision || t.revision == 0) {
                glBindTexture(GL_TEXTURE_2D, t.id);
                boundTexture = t.id;
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, image->rgba.data());
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                setWrap(image->wrapMode);
                t.wrap = image->wrapMode;
                t.revision = image->revision == 0 ? 1 : image->revision;
                ++stats->textureUploads;
            } else if (t.wrap != image->wrapMode) {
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
            auto it = targets.find(&texture);
            if (it == targets.end() || it->second.fbo == 0 ||
                it->second.revision != texture.revision()) {
                target(texture);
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
        GpuMesh& g = meshes[&mesh];
        if (g.vao != 0 && g.revision == mesh.revision()) return g;
        if (g.vao == 0) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
            setVertexLayout();
        } else {
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        }
        const auto& positions = mesh.vertices();
        meshScratch.resize(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            meshScratch[i].position = positions[i];
            meshScratch[i].color = i < mesh.colors().size() ? mesh.colors()[i] : Color::white;
            meshScratch[i].uv = i < mesh.uv().size() ? mesh.uv()[i] : Vector2();
        }
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(meshScratch.size() * sizeof(DynamicVertex)),
                     meshScratch.data(), GL_STATIC_DRAW);
        indexScratch.clear();
        g.parts.clear();
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const auto& tris = mesh.triangles(s);
            g.parts.emplace_back(indexScratch.size(), tris.size());
            indexScratch.insert(indexScratch.end(), tris.begin(), tris.end());
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indexScratch.size() * sizeof(std::uint32_t)),
                     indexScratch.data(), GL_STATIC_DRAW);
        g.revision = mesh.revision();
        ++stats->meshUploads;
        return g;
    }

    GpuTarget& target(const RenderTexture& texture) {
        GpuTarget& t = targets[&texture];
        if (t.fbo != 0 && t.revision == texture.revision()) return t;
        if (t.fbo == 0) {
            glGenFramebuffers(1, &t.fbo);
            glGenTextures(1, &t.color);
            glGenRenderbuffers(1, &t.depth);
        }
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        boundTexture = static_cast<GLuint>(-1);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, texture.width(),
                              texture.height());
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  t.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Console::error("[GlRenderBackend] Render texture framebuffer is incomplete");
        }
        t.revision = texture.revision();
        return t;
    }
};

std::string GlRenderBackend::rendererName() {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name != nullptr ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

std::unique_ptr<GlRenderBackend> GlRenderBackend::create(std::function<void()> present) {
    auto state = std::make_unique<State>();
    state->present = std::move(present);
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    if (vs == 0) return nullptr;
    for (int mode = 0; mode < 4; ++mode) {
        const std::string source =
            "#version 330 core\n#define MODE " + std::to_string(mode) + "\n" + kFragmentShader;
        GLuint fs = compile(GL_FRAGMENT_SHADER, source.c_str());
        if (fs == 0) {
            glDeleteShader(vs);
            for (GLuint p : state->programs) glDeleteProgram(p);
            return nullptr;
        }
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        state->programs[mode] = program;
        if (!ok) {
            Console::error("[GlRenderBackend] Shader program does not link");
            glDeleteShader(vs);
            for (GLuint p : state->programs) glDeleteProgram(p);
            return nullptr;
        }
        state->uMvp[mode] = glGetUniformLocation(program, "uMvp");
        state->uColor[mode] = glGetUniformLocation(program, "uColor");
        state->uUvScale[mode] = glGetUniformLocation(program, "uUvScale");
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
        glUniform2f(state->uUvScale[mode], 1.0f, 1.0f);
    }
    glDeleteShader(vs);

    glGenVertexArrays(1, &state->dynamicVao);
    glGenBuffers(1, &state->dynamicVbo);
    glGenBuffers(1, &state->dynamicEbo);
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
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    return std::unique_ptr<GlRenderBackend>(new GlRenderBackend(std::move(state)));
}

GlRenderBackend::GlRenderBackend(std::unique_ptr<State> state) : state_(std::move(state)) {
    state_->stats = &stats_;
}

GlRenderBackend::~GlRenderBackend() {
    State& s = *state_;
    for (auto& [mesh, g] : s.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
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
    for (GLuint program : s.programs) glDeleteProgram(program);
}

void GlRenderBackend::beginFrame(int width, int height) {
    State& s = *state_;
    stats_ = RenderStats{};
    ++s.frame;
    // Textures of pictures nobody drew for a while (freed glyph atlases, old sprites).
    if (s.frame % 60 == 0) {
        for (auto it = s.textures.begin(); it != s.textures.end();) {
            if (s.frame - it->second.lastUsed > kEvictAfterFrames) {
                glDeleteTextures(1, &it->second.id);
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
    for (Color& c : s.colors) c = Color(-1, -1, -1, -1);
    for (Vector2& v : s.uvScales) v = Vector2(-1, -1);
    s.mode = -1;
    s.blend = s.depthTest = s.depthWrite = -1;
    s.boundTexture = static_cast<GLuint>(-1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

void GlRenderBackend::setTarget(const RenderTexture* target, int x, int y, int width, int height) {
    state_->currentTarget = target;
    state_->currentFbo = target != nullptr ? state_->target(*target).fbo : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, state_->currentFbo);
    glViewport(x, y, width, height);
    glScissor(x, y, width, height);
}

void GlRenderBackend::clear(bool clearColor, const Color& color, bool clearDepth) {
    GLbitfield bits = 0;
    if (clearColor) {
        glClearColor(color.r, color.g, color.b, color.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
        glDepthMask(GL_TRUE);
        state_->depthWrite = 1;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits == 0) return;
    // Only the viewport: cameras with viewport rects clear their own part.
    glEnable(GL_SCISSOR_TEST);
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderBackend::drawMesh(const Mesh& mesh, int subMesh, const Material& material,
                               const Matrix4x4& mvp) {
    State& s = *state_;
    State::GpuMesh& g = s.upload(mesh);
    if (subMesh < 0 || static_cast<std::size_t>(subMesh) >= g.parts.size()) return;
    const auto [offset, count] = g.parts[static_cast<std::size_t>(subMesh)];
    if (count == 0) return;
    s.setMaterial(material, nullptr, mvp, true);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(offset * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
}

void GlRenderBackend::drawDynamic(const DynamicVertex* vertices, std::size_t vertexCount,
                                  const std::uint32_t* indices, std::size_t indexCount,
                                  const Image2D* texture, const Material& material,
                                  const Matrix4x4& mvp, bool depthTest) {
    if (vertexCount == 0 || indexCount == 0) return;
    State& s = *state_;
    s.setMaterial(material, texture, mvp, depthTest);
    glBindVertexArray(s.dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.dynamicVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(DynamicVertex)),
                 vertices, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indexCount * sizeof(std::uint32_t)), indices,
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
}

void GlRenderBackend::endFrame() {
    glBindVertexArray(0);
}

void GlRenderBackend::present() {
    if (state_->present) state_->present();
}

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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

void GlRenderBackend::forget(const void* resource) {
    State& s = *state_;
    if (auto it = s.meshes.find(static_cast<const Mesh*>(resource)); it != s.meshes.end()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        s.meshes.erase(it);
    }
    if (auto it = s.targets.find(static_cast<const RenderTexture*>(resource));
        it != s.targets.end()) {
        glDeleteFramebuffers(1, &it->second.fbo);
        glDeleteTextures(1, &it->second.color);
        glDeleteRenderbuffers(1, &it->second.depth);
        if (s.boundTexture == it->second.color) s.boundTexture = static_cast<GLuint>(-1);
        if (s.currentTarget == it->first) {
            s.currentTarget = nullptr;
            s.currentFbo = 0;
        }
        s.targets.erase(it);
    }
}

}  // namespace engine
