#version 120
// Models and supports with the faces that need support in red. The view tests
// the faces on the CPU (their normals turned with the object against the
// support angle, all three corners above the first millimetre) whenever the
// rotation, the angle or the vertices change, and hands a marked face on with
// its normals at twice their unit length. Lighting normalises them anyway, so
// the test here is a threshold on the squared length; all three corners of a
// face carry the same mark, so the colour needs no marker of its own.
void main()
{
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    vec3 light = normalize(gl_LightSource[0].position.xyz);
    float light_amount = abs(dot(normal, light)) + 0.2;
    if (dot(gl_Normal, gl_Normal) > 2.0)
        gl_FrontColor = vec4(1.0, 0.0, 0.0, gl_Color.a);
    else
        gl_FrontColor = vec4(gl_Color.rgb * light_amount, gl_Color.a);
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
