// Models, supports and toolpaths: the vertex colour lit by light 0 from either side.
varying float light_amount;

void main()
{
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    vec3 light = normalize(gl_LightSource[0].position.xyz);
    light_amount = abs(dot(normal, light)) + 0.2;
    gl_FrontColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
