// Models, supports and toolpaths: the vertex colour lit by light 0 from either
// side. Colour and normal are constant over each face, so the light amount is
// applied here once per vertex rather than handed on as a second varying.
void main()
{
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    vec3 light = normalize(gl_LightSource[0].position.xyz);
    float light_amount = abs(dot(normal, light)) + 0.2;
    gl_FrontColor = vec4(gl_Color.rgb * light_amount, gl_Color.a);
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
