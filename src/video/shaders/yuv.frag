#version 440
// YUV planes to RGB: Y from the first plane, U and V from the second (NV12,
// interleaved) or the second and third (I420), through the stream's matrix.
layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    mat4 colourMatrix;
    float qt_Opacity;
    float twoPlanes;
};
layout(binding = 1) uniform sampler2D plane0;
layout(binding = 2) uniform sampler2D plane1;
layout(binding = 3) uniform sampler2D plane2;

void main()
{
    float y = texture(plane0, texCoord).r;
    vec2 uv = twoPlanes > 0.5 ? texture(plane1, texCoord).rg
                              : vec2(texture(plane1, texCoord).r, texture(plane2, texCoord).r);
    vec4 rgb = colourMatrix * vec4(y, uv, 1.0);
    fragColor = vec4(clamp(rgb.rgb, 0.0, 1.0), 1.0) * qt_Opacity;
}
