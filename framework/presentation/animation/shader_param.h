#pragma once

#include "engine/render/material.h"

// The engine's identifiers of material property names that code sets often, so that no
// name is looked up on the way; fixed for the run.
class ShaderParam {
  public:
    static inline const int _MainTex = engine::Shader::propertyToID("_MainTex");
    static inline const int _Alpha = engine::Shader::propertyToID("_Alpha");
    static inline const int _CutOff = engine::Shader::propertyToID("_CutOff");
    static inline const int _BaseCutoff = engine::Shader::propertyToID("_BaseCutoff");
    static inline const int _TopCutoff = engine::Shader::propertyToID("_TopCutoff");
    static inline const int _OverlayCol = engine::Shader::propertyToID("_OverlayCol");
    static inline const int _Strength = engine::Shader::propertyToID("_Strength");
};
