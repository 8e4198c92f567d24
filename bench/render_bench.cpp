// The renderer: a frame of the boot scene's panels in a window, the CPU side of
// submitting many small mesh renderers (culling, sorting, uniform and buffer updates), and
// a field of lit 3D meshes.
// The window benchmarks need a display (run under xvfb-run -a); they skip without one.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_modules.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "framework/presentation/menu/menu_controller.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/engine_harness.h"

namespace {

std::unique_ptr<engine::RenderBackend> makeBackend(bool gl, std::unique_ptr<engine::Window>& window,
                                                   benchmark::State& state, int width, int height) {
    engine::Screen::setSize(width, height);
    if (!gl) return std::make_unique<engine::NullRenderBackend>();
    window = engine::Window::open("bench", width, height);
    if (!window) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return nullptr;
    }
    engine::Window* w = window.get();
    return engine::GlRenderBackend::create([w] { w->present(); });
}

// The measured loop of the scene benchmarks: a warm frame (uploads, scratch lists), then
// one frame an iteration, waiting for the GPU with gl; the last frame's counts reported.
void renderFrames(benchmark::State& state, engine::RenderSystem& system, bool gl) {
    system.render();
    for (auto _ : state) {
        system.render();
        if (gl) glFinish();
    }
    state.counters["draw_calls"] = system.lastFrameStats().drawCalls;
    state.counters["culled"] = system.lastFrameStats().culled;
    state.counters["uniform_updates"] = system.lastFrameStats().uniformUpdates;
}

// 10,000 small meshes (two triangles each, 100 distinct meshes), four shared materials,
// about a fifth of them outside the camera's view.
void BM_SubmitMeshRenderers(benchmark::State& state) {
    const bool gl = state.range(0) != 0;
    engine::Console::setLevel(engine::LogLevel::Error);
    EngineHarness harness;
    std::unique_ptr<engine::Window> window;
    auto backend = makeBackend(gl, window, state, 800, 800);
    if (!backend) return;
    {
        engine::RenderSystem system(std::move(backend));
        engine::GameObject* cameraObject = harness.createObject("Camera");
        cameraObject->transform()->setPosition(engine::Vector3(0, 0, -10));
        auto* camera = cameraObject->addComponent<engine::Camera>();
        camera->setOrthographic(true);
        camera->setOrthographicSize(60);
        std::vector<std::shared_ptr<engine::Mesh>> meshes;
        for (int i = 0; i < 100; ++i) {
            auto mesh = std::make_shared<engine::Mesh>();
            const float s = 0.2f + 0.002f * i;
            mesh->setVertices({{-s, -s, 0}, {-s, s, 0}, {s, s, 0}, {s, -s, 0}});
            mesh->setTriangles({0, 1, 2, 0, 2, 3});
            meshes.push_back(mesh);
        }
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (const char* shader :
             {"Unlit/Color", "Unlit/VertexColor", "Unlit/Color", "Unlit/Transparent"}) {
            materials.push_back(engine::Material::create(shader));
        }
        for (int i = 0; i < 10000; ++i) {
            engine::GameObject* o = harness.createObject("M");
            const float x = static_cast<float>(i % 100) * 1.2f - 45.0f;
            const float y = static_cast<float>(i / 100) * 1.33f - 66.0f;
            o->transform()->setPosition(engine::Vector3(x, y, static_cast<float>(i % 7)));
            auto* r = o->addComponent<engine::MeshRenderer>();
            r->setMesh(meshes[static_cast<std::size_t>(i % 100)]);
            r->setSharedMaterial(materials[static_cast<std::size_t>(i % 4)]);
        }
        renderFrames(state, system, gl);
    }
}
BENCHMARK(BM_SubmitMeshRenderers)->Arg(0)->Arg(1)->ArgNames({"gl"})->Unit(benchmark::kMillisecond);

// 200 lit meshes (boxes, cylinders and spheres, turned every which way, four lit
// materials) seen by a perspective camera: the CPU side of a 3D game's frame (culling,
// sorting, the normal matrices and light uniforms, the draw calls). With gl:1 it draws
// through OpenGL and waits for the frame (under xvfb-run: Mesa's software renderer); the
// process's CPU time then holds the rasteriser's threads too, the main thread's ("CPU"
// column) the submission and the driver.
void BM_LitMeshes(benchmark::State& state) {
    const bool gl = state.range(0) != 0;
    engine::Console::setLevel(engine::LogLevel::Error);
    EngineHarness harness;
    std::unique_ptr<engine::Window> window;
    auto backend = makeBackend(gl, window, state, 800, 600);
    if (!backend) return;
    {
        engine::RenderSystem system(std::move(backend));
        engine::GameObject* cameraObject = harness.createObject("Camera");
        cameraObject->transform()->setPosition(engine::Vector3(0, 0, -30));
        cameraObject->addComponent<engine::Camera>();
        const std::shared_ptr<engine::Mesh> meshes[] = {engine::PrimitiveMesh::box(),
                                                        engine::PrimitiveMesh::cylinder(),
                                                        engine::PrimitiveMesh::sphere()};
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (int i = 0; i < 4; ++i) {
            auto material = engine::Material::create("Lit/Diffuse");
            material->setColor("_ColourFill",
                               engine::Color(0.4f + 0.2f * i, 0.8f, 1.0f - 0.2f * i, 1));
            materials.push_back(material);
        }
        for (int i = 0; i < 200; ++i) {
            engine::GameObject* o = harness.createObject("Lit");
            const float x = static_cast<float>(i % 20) * 2.0f - 19.0f;
            const float y = static_cast<float>(i / 20) * 2.2f - 10.0f;
            o->transform()->setPosition(engine::Vector3(x, y, static_cast<float>(i % 5)));
            o->transform()->setEulerAngles(engine::Vector3(i * 17.0f, i * 29.0f, 0));
            auto* r = o->addComponent<engine::MeshRenderer>();
            r->setMesh(meshes[i % 3]);
            r->setSharedMaterial(materials[static_cast<std::size_t>(i % 4)]);
        }
        renderFrames(state, system, gl);
    }
}
BENCHMARK(BM_LitMeshes)->Arg(0)->Arg(1)->ArgNames({"gl"})->Unit(benchmark::kMillisecond);

// The picker as the application shows it: the boot scene with every game of the
// executable, booted until the picker is up and the loading screen has gone.
bool bootToPicker(EngineHarness& harness, benchmark::State& state) {
    BootScenes::registerScenes(
        harness.scenes(),
        BootScenes::Options{{"-InternetCheckURL", "file:///etc/hostname", "-CloudTimeNTPServer1",
                             "127.0.0.1", "-CloudTimeNTPPort", "9"},
                            gameModules()});
    harness.scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
    if (!harness.runUntil([] { return MenuController::panelIsShowing("GamePickerPanel"); }, 600)) {
        state.SkipWithError("the picker did not show");
        return false;
    }
    harness.runFrames(60);  // the loading screen has gone
    return true;
}

constexpr int kPickerWidth = 540;
constexpr int kPickerHeight = 960;

// A frame of the boot scene with the game picker showing: the whole engine step, the
// panels drawn and the window's buffers swapped. The "CPU" column is the process's, so
// it holds the software rasteriser's threads too: what the idle picker costs the machine.
void BM_BootSceneFrame(benchmark::State& state) {
    engine::Console::setLevel(engine::LogLevel::None);
    EngineHarness harness;
    std::unique_ptr<engine::Window> window;
    auto backend = makeBackend(true, window, state, kPickerWidth, kPickerHeight);
    if (!backend) return;
    {
        engine::RenderSystem system(std::move(backend));
        if (!bootToPicker(harness, state)) return;
        for (auto _ : state) {
            harness.engine().step();
            glFinish();
        }
        state.counters["draw_calls"] = system.lastFrameStats().drawCalls;
        state.counters["texture_uploads"] = system.lastFrameStats().textureUploads;
    }
}
BENCHMARK(BM_BootSceneFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Passes every call on to the GL backend and, for the frame it is asked to, keeps what
// the render system handed over: the clear colour and every triangle in clip space with
// its colour, texture coordinates and picture, and the frame's pixels before they are
// shown.
class RecordingBackend final : public engine::RenderBackend {
  public:
    struct Corner {
        float x, y, u, v, r, g, b, a;
    };
    struct Draw {
        std::vector<Corner> corners;  // three a triangle
        int picture = -1;             // into pictures, -1 for none
        bool blends = true;
    };
    struct Recording {
        engine::Color clearColour = engine::Color::black;
        std::vector<Draw> draws;
        std::vector<engine::Image2D> pictures;
        std::vector<std::uint8_t> pixels;  // RGBA8, rows bottom-up
        int width = 0, height = 0;
        int meshDraws = 0;
    };

    explicit RecordingBackend(std::unique_ptr<engine::RenderBackend> inner)
        : inner_(std::move(inner)) {}
    void recordNextFrame() { armed_ = true; }
    const Recording& recording() const { return recording_; }

    bool drawsPixels() const override { return true; }
    void beginFrame(int width, int height) override {
        recording_on_ = armed_;
        armed_ = false;
        if (recording_on_) {
            recording_ = Recording{};
            recording_.width = width;
            recording_.height = height;
            picturesByAddress_.clear();
        }
        inner_->beginFrame(width, height);
        stats_ = inner_->stats();
    }
    void setTarget(const engine::RenderTexture* target, int x, int y, int w, int h) override {
        inner_->setTarget(target, x, y, w, h);
    }
    void clear(bool colour, const engine::Color& c, bool depth) override {
        if (recording_on_ && colour) recording_.clearColour = c;
        inner_->clear(colour, c, depth);
    }
    void drawMesh(const engine::Mesh& mesh, int subMesh, const engine::Material& material,
                  const engine::Matrix4x4& mvp, const engine::Matrix4x4& model) override {
        if (recording_on_) ++recording_.meshDraws;
        inner_->drawMesh(mesh, subMesh, material, mvp, model);
    }
    void drawDynamic(const engine::DynamicVertex* vertices, std::size_t vertexCount,
                     const std::uint32_t* indices, std::size_t indexCount,
                     const engine::Image2D* texture, const engine::Material& material,
                     const engine::Matrix4x4& mvp, bool depthTest) override {
        if (recording_on_) record(vertices, indices, indexCount, texture, material, mvp);
        inner_->drawDynamic(vertices, vertexCount, indices, indexCount, texture, material, mvp,
                            depthTest);
    }
    void endFrame() override {
        inner_->endFrame();
        if (recording_on_)
            inner_->readPixels(nullptr, recording_.width, recording_.height, recording_.pixels);
        stats_ = inner_->stats();
    }
    void present() override { inner_->present(); }
    bool readPixels(const engine::RenderTexture* target, int width, int height,
                    std::vector<std::uint8_t>& rgba) override {
        return inner_->readPixels(target, width, height, rgba);
    }
    void forget(const void* resource) override { inner_->forget(resource); }

  private:
    void record(const engine::DynamicVertex* vertices, const std::uint32_t* indices,
                std::size_t indexCount, const engine::Image2D* texture,
                const engine::Material& material, const engine::Matrix4x4& mvp) {
        Draw draw;
        const engine::Shader& shader = *material.shader();
        draw.blends = shader.blends();
        if (texture == nullptr && material.mainTexture())
            texture = &material.mainTexture()->image();
        if (texture != nullptr && shader.usesTexture()) {
            auto [it, added] = picturesByAddress_.try_emplace(texture, recording_.pictures.size());
            if (added) recording_.pictures.push_back(*texture);
            draw.picture = static_cast<int>(it->second);
        }
        const engine::Color tint =
            material.color() * material.getColor(engine::Material::kTintColor);
        for (std::size_t i = 0; i < indexCount; ++i) {
            const engine::DynamicVertex& v = vertices[indices[i]];
            const engine::Vector4 p =
                mvp * engine::Vector4(v.position.x, v.position.y, v.position.z, 1.0f);
            const engine::Color c = shader.usesVertexColor() ? v.color * tint : tint;
            draw.corners.push_back(
                Corner{p.x / p.w, p.y / p.w, v.uv.x, v.uv.y, c.r, c.g, c.b, c.a});
        }
        recording_.draws.push_back(std::move(draw));
    }

    std::unique_ptr<engine::RenderBackend> inner_;
    bool armed_ = false;
    bool recording_on_ = false;
    Recording recording_;
    std::map<const engine::Image2D*, std::size_t> picturesByAddress_;
};

// The least OpenGL program that shows a recorded picture, the anchor of the picker frame:
// the triangles stand in one static buffer, the pictures in textures made once; a frame
// clears the colour (no depth: nothing is depth-tested) and draws them in as few calls as
// a hand-written program would: untextured triangles whose corners are all opaque
// without blending, the rest blended; triangles of one kind drawn together wherever no
// triangle drawn between them overlaps on the screen (which leaves every pixel as it was).
class MinimalPicture {
  public:
    using Corner = RecordingBackend::Corner;

    explicit MinimalPicture(const RecordingBackend::Recording& recorded)
        : clear_(recorded.clearColour) {
        batch(recorded);
        colourProgram_ = link("in vec4 vC;\nout vec4 o;\nvoid main() { o = vC; }\n");
        textureProgram_ = link(
            "in vec2 vUv;\nin vec4 vC;\nuniform sampler2D t;\nout vec4 o;\n"
            "void main() { o = vC * texture(t, vUv); }\n");
        textures_.resize(recorded.pictures.size());
        glGenTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
        for (std::size_t i = 0; i < textures_.size(); ++i) {
            const engine::Image2D& picture = recorded.pictures[i];
            glBindTexture(GL_TEXTURE_2D, textures_[i]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, picture.rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners_.size() * sizeof(Corner)),
                     corners_.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(Corner));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(4 * sizeof(float)));
        glBindVertexArray(0);
    }
    ~MinimalPicture() {
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
        glDeleteProgram(colourProgram_);
        glDeleteProgram(textureProgram_);
    }
    MinimalPicture(const MinimalPicture&) = delete;
    MinimalPicture& operator=(const MinimalPicture&) = delete;

    int drawCalls() const { return static_cast<int>(calls_.size()); }

    // Draws the picture into the window's back buffer (shown by the caller).
    void draw() const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kPickerWidth, kPickerHeight);
        glClearColor(clear_.r, clear_.g, clear_.b, clear_.a);
        glClear(GL_COLOR_BUFFER_BIT);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glBindVertexArray(vao_);
        for (const Call& call : calls_) {
            glUseProgram(call.picture < 0 ? colourProgram_ : textureProgram_);
            if (call.picture >= 0)
                glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(call.picture)]);
            if (call.blends) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
            glDrawArrays(GL_TRIANGLES, call.first, call.count);
        }
        glBindVertexArray(0);
    }

  private:
    struct Call {
        GLint first;
        GLsizei count;
        int picture;
        bool blends;
    };

    void batch(const RecordingBackend::Recording& recorded) {
        // Every triangle with its kind (picture, blending) and its box on the screen.
        struct Triangle {
            const Corner* corners;
            int picture;
            bool blends;
            float x0, y0, x1, y1;
        };
        std::vector<Triangle> triangles;
        for (const RecordingBackend::Draw& draw : recorded.draws) {
            for (std::size_t t = 0; t + 2 < draw.corners.size(); t += 3) {
                const Corner* c = &draw.corners[t];
                bool blends = draw.blends;
                if (draw.picture < 0 && blends) blends = c[0].a < 1 || c[1].a < 1 || c[2].a < 1;
                triangles.push_back(
                    Triangle{c, draw.picture, blends, std::min({c[0].x, c[1].x, c[2].x}),
                             std::min({c[0].y, c[1].y, c[2].y}), std::max({c[0].x, c[1].x, c[2].x}),
                             std::max({c[0].y, c[1].y, c[2].y})});
            }
        }
        // A triangle joins the latest batch of its kind when no later batch overlaps it.
        struct Batch {
            int picture;
            bool blends;
            std::vector<const Triangle*> triangles;
        };
        auto overlap = [](const Triangle& a, const Triangle& b) {
            const float margin = 1e-3f;  // corners snap to a fraction of a pixel
            return a.x0 <= b.x1 + margin && b.x0 <= a.x1 + margin && a.y0 <= b.y1 + margin &&
                   b.y0 <= a.y1 + margin;
        };
        std::vector<Batch> batches;
        for (const Triangle& triangle : triangles) {
            bool merged = false;
            for (std::size_t i = batches.size(); i-- > 0;) {
                Batch& b = batches[i];
                if (b.picture == triangle.picture && b.blends == triangle.blends) {
                    b.triangles.push_back(&triangle);
                    merged = true;
                    break;
                }
                bool blocked = false;
                for (const Triangle* other : b.triangles)
                    blocked = blocked || overlap(*other, triangle);
                if (blocked) break;
            }
            if (!merged) batches.push_back(Batch{triangle.picture, triangle.blends, {&triangle}});
        }
        for (const Batch& b : batches) {
            const auto first = static_cast<GLint>(corners_.size());
            for (const Triangle* t : b.triangles)
                corners_.insert(corners_.end(), t->corners, t->corners + 3);
            calls_.push_back(
                Call{first, static_cast<GLsizei>(corners_.size()) - first, b.picture, b.blends});
        }
    }

    static GLuint link(const char* fragmentBody) {
        const std::string vertex =
            "#version 330 core\nlayout(location = 0) in vec2 p;\n"
            "layout(location = 1) in vec2 uv;\nlayout(location = 2) in vec4 c;\n"
            "out vec2 vUv;\nout vec4 vC;\n"
            "void main() { vUv = uv; vC = c; gl_Position = vec4(p, 0.0, 1.0); }\n";
        const std::string fragment = std::string("#version 330 core\n") + fragmentBody;
        auto compile = [](GLenum type, const std::string& source) {
            const GLuint shader = glCreateShader(type);
            const char* text = source.c_str();
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            return shader;
        };
        const GLuint program = glCreateProgram();
        const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        return program;
    }

    engine::Color clear_;
    std::vector<Corner> corners_;
    std::vector<Call> calls_;
    GLuint colourProgram_ = 0, textureProgram_ = 0, vao_ = 0, vbo_ = 0;
    std::vector<GLuint> textures_;
};

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The idle picker against its anchor, in one window and context, in turns within each
// iteration so that the machine's load falls on both alike: an engine frame (the whole
// step, drawn and shown), then the minimal program's frame of the same picture, recorded
// from the engine's own frame. Counters per frame: wall milliseconds and process CPU
// milliseconds (the rasteriser's threads included) of each, their ratios, both draw-call
// counts, and "pixels_off": pixels of the minimal frame that differ from the engine's by
// more than 2 in a colour channel (0: the anchor shows the same picture).
void BM_PickerFrameVsMinimal(benchmark::State& state) {
    engine::Console::setLevel(engine::LogLevel::None);
    EngineHarness harness;
    std::unique_ptr<engine::Window> window;
    auto gl = makeBackend(true, window, state, kPickerWidth, kPickerHeight);
    if (!gl) return;
    auto recorder = std::make_unique<RecordingBackend>(std::move(gl));
    RecordingBackend& recording = *recorder;
    engine::RenderSystem system(std::move(recorder));
    if (!bootToPicker(harness, state)) return;
    recording.recordNextFrame();
    harness.engine().step();
    const RecordingBackend::Recording& picture = recording.recording();
    if (picture.meshDraws > 0) {
        state.SkipWithError("the picker drew meshes; the anchor draws user interface only");
        return;
    }
    MinimalPicture minimal(picture);

    // The anchor's picture, read before it is shown.
    minimal.draw();
    std::vector<std::uint8_t> pixels(picture.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kPickerWidth, kPickerHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    window->present();
    int off = 0;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        bool differs = false;
        for (std::size_t k = i; k < i + 3; ++k)
            differs = differs || std::abs(int(pixels[k]) - int(picture.pixels[k])) > 2;
        off += differs ? 1 : 0;
    }

    double engineWall = 0, engineCpu = 0, minimalWall = 0, minimalCpu = 0;
    for (auto _ : state) {
        auto wall = std::chrono::steady_clock::now();
        double cpu = processSeconds();
        harness.engine().step();
        glFinish();
        auto now = std::chrono::steady_clock::now();
        double cpuNow = processSeconds();
        engineWall += std::chrono::duration<double>(now - wall).count();
        engineCpu += cpuNow - cpu;
        wall = now;
        cpu = cpuNow;
        minimal.draw();
        window->present();
        glFinish();
        minimalWall +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        minimalCpu += processSeconds() - cpu;
    }
    const auto frames = static_cast<double>(state.iterations());
    if (frames > 0 && minimalWall > 0 && minimalCpu > 0) {
        state.counters["engine_ms"] = engineWall / frames * 1e3;
        state.counters["minimal_ms"] = minimalWall / frames * 1e3;
        state.counters["engine_cpu_ms"] = engineCpu / frames * 1e3;
        state.counters["minimal_cpu_ms"] = minimalCpu / frames * 1e3;
        state.counters["wall_ratio"] = engineWall / minimalWall;
        state.counters["cpu_ratio"] = engineCpu / minimalCpu;
    }
    state.counters["engine_draws"] = system.lastFrameStats().drawCalls;
    state.counters["minimal_draws"] = minimal.drawCalls();
    state.counters["pixels_off"] = off;
}
BENCHMARK(BM_PickerFrameVsMinimal)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
