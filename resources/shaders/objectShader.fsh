varying float light_amount;

void main()
{
    gl_FragColor = vec4(gl_Color.rgb * light_amount, gl_Color.a);
}
