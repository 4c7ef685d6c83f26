uniform float intensity;
varying float light_amount;

void main()
{
    gl_FragColor = vec4(gl_Color.rgb * light_amount, 1.0 - intensity);
}
