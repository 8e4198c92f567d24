// The renderer: a frame of the boot scene's panels in a window, the CPU side of
// submitting many small mesh renderers (culling, sorting, uniform and buffer updates), and
// a field of lit 3D meshes.
// The window benchmarks need a display (run under xvfb-run -a); they skip without one.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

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

// A frame of the boot scene with the game picker showing: the whole engine step, the
// panels drawn and the window's buffers swapped.
void BM_BootSceneFrame(benchmark::State& state) {
    engine::Console::setLevel(engine::LogLevel::None);
    EngineHarness harness;
    std::unique_ptr<engine::Window> window;
    auto backend = makeBackend(true, window, state, 540, 960);
    if (!backend) return;
    {
        engine::RenderSystem system(std::move(backend));
        BootScenes::registerScenes(
            harness.scenes(),
            BootScenes::Options{{"-InternetCheckURL", "file:///etc/hostname",
                                 "-CloudTimeNTPServer1", "127.0.0.1", "-CloudTimeNTPPort", "9"}});
        harness.scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        if (!harness.runUntil([] { return MenuController::panelIsShowing("GamePickerPanel"); },
                              600)) {
            state.SkipWithError("the picker did not show");
            return;
        }
        harness.runFrames(60);  // the loading screen has gone
        for (auto _ : state) {
            harness.engine().step();
            glFinish();
        }
        state.counters["draw_calls"] = system.lastFrameStats().drawCalls;
        state.counters["texture_uploads"] = system.lastFrameStats().textureUploads;
    }
}
BENCHMARK(BM_BootSceneFrame)->Unit(benchmark::kMillisecond);

// The anchor of the frame above: the least program that shows a picture like it, in a
// window of the same size, the same GL context and buffer swap: a clear and two blended
// quads over the whole window (the background and the panel), nothing else.
void BM_MinimalTwoFullWindowQuads(benchmark::State& state) {
    engine::Screen::setSize(540, 960);
    std::unique_ptr<engine::Window> window = engine::Window::open("bench", 540, 960);
    if (!window) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    const char* vertexSource =
        "#version 330 core\nlayout(location = 0) in vec2 p;\n"
        "void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
    const char* fragmentSource =
        "#version 330 core\nuniform vec4 colour;\nout vec4 o;\n"
        "void main() { o = colour; }\n";
    auto compile = [](GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentSource));
    glLinkProgram(program);
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glUseProgram(program);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const GLint colour = glGetUniformLocation(program, "colour");
    auto frame = [&] {
        glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUniform4f(colour, 0.2f, 0.3f, 0.5f, 1.0f);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glUniform4f(colour, 0.9f, 0.9f, 0.9f, 0.5f);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        window->present();
    };
    frame();
    for (auto _ : state) {
        frame();
        glFinish();
    }
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}
BENCHMARK(BM_MinimalTwoFullWindowQuads)->Unit(benchmark::kMillisecond);

}  // namespace
