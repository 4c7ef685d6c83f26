#version 120
// Models and supports with the faces that need support in red: a vertex whose
// normal, turned with the object, points up more steeply than cosAngle (the
// stored normals point into the solid, so this is a face looking down) and
// that stands above the first millimetre gets the marker light amount -10.
uniform float cosAngle;
uniform mat3 rotMatrix;
varying float light_amount;

void main()
{
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    vec3 light = normalize(gl_LightSource[0].position.xyz);
    light_amount = abs(dot(normal, light)) + 0.2;
    vec3 turned = normalize(rotMatrix * gl_Normal);
    if (turned.z > cosAngle && gl_Vertex.z > 1.0)
        light_amount = -10.0;
    gl_FrontColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
