#version 440
// A video picture's quad; the colour is worked out in yuv.frag.
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texCoordIn;
layout(location = 0) out vec2 texCoord;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    mat4 colourMatrix;
    float qt_Opacity;
    float twoPlanes;
};

void main()
{
    texCoord = texCoordIn;
    gl_Position = qt_Matrix * position;
}
