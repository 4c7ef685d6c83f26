// The add-rod preview: lit like the models; intensity and scale would make it
// wave and fade, both 0 by default.
uniform float intensity;
uniform float scale;

void main()
{
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    vec3 light = normalize(gl_LightSource[0].position.xyz);
    float light_amount = abs(dot(normal, light)) + 0.2;
    vec4 vertex = gl_Vertex;
    vertex.x += sin(vertex.z / 5.0 + intensity * 30.0) * scale * intensity;
    vertex.y += sin(vertex.z / 3.0 + intensity * 40.0) * scale * intensity;
    gl_FrontColor = vec4(gl_Color.rgb * light_amount, 1.0 - intensity);
    gl_Position = gl_ModelViewProjectionMatrix * vertex;
}
