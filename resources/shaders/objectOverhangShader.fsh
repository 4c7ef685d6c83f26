#version 120
// Red where all three vertices carry the marker: the interpolated value is
// then -10 up to rounding, which an exact comparison would miss. A lit vertex
// is at least 0.2, so a face with one is below the threshold only within
// about a hundredth of the way from its marked corners.
varying float light_amount;

void main()
{
    if (light_amount < -9.9)
        gl_FragColor = vec4(1.0, 0.0, 0.0, gl_Color.a);
    else
        gl_FragColor = vec4(gl_Color.rgb * light_amount, gl_Color.a);
}
